// The sysop's chat with a caller who sends whatever their terminal sends.
// The sysop presses F10 at the visit's first key wait and ESC once every
// byte of the caller has arrived and the door's ANSI probe is over; the
// caller then hangs up. The first byte of the input holds flags: bit 0 set
// gives the caller no ANSI in the drop file (the line chat, unless the
// caller's first bytes answer the door's probe with an ESC); the rest are
// the caller's bytes, a key every few virtual milliseconds.
//
// Nothing crashes or spins, the visit ends in order and leaves no lock,
// and while the split screen is up the caller's typing stays in the
// caller's half: the divider between the halves is never written over or
// scrolled away.
//
// Two faults found here are not mended yet (fuzz/findings/ holds their
// inputs), so by default the target keeps clear of them: the caller's LF
// and TAB are left out, since the split screen writes them as they are and
// they move the cursor out of the caller's half and scroll the divider
// away; and the sysop's ESC waits for the probe to end, since the probe's
// wait returns at once for a sysop's key it never reads, and the door
// spins until the probe's time is up. Built with ZEMBRIT_FUZZ_OPEN_FAULTS
// (see fuzz/CMakeLists.txt), the caller's bytes are all sent, and bit 1 of
// the flags has the sysop press ESC one second after F10.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/chat.h"
#include "door/door_session.h"
#include "visit_driver.h"

namespace {

constexpr int kDividerRow = 11;
constexpr uint8_t kDouble = 0xCD;  // ═ in code page 437

class ChatHost : public fuzz::CallerHost {
 public:
  void WaitForInput(int ms) override {
    if (door::Chat.InChat && door::DoorSession.AnsiEnabled) CheckDivider();
    CallerHost::WaitForInput(ms);
  }

 private:
  void CheckDivider() {
    const std::string row = Screen().RowText(kDividerRow);
    if (row.find("[ Chat Mode ]") == std::string::npos || Screen().At(1, kDividerRow).Char != kDouble ||
        Screen().At(80, kDividerRow).Char != kDouble) {
      fuzz::Fail("the caller's typing reached the divider of the split screen");
    }
  }
};

// After the caller's last byte and the longest probe (six seconds, and a
// second after the last byte of an answer), or early.
uint64_t EscapeDueMs(uint8_t flags, size_t callerBytes) {
#ifdef ZEMBRIT_FUZZ_OPEN_FAULTS
  if ((flags & 2) != 0) return 1000;
#else
  (void)flags;
#endif
  return (callerBytes + 1) * fuzz::CallerHost::kKeyGapMs + 8000;
}

// The caller's bytes; without ZEMBRIT_FUZZ_OPEN_FAULTS, less the LF and
// TAB the split screen still writes as they are, so the fault they show
// does not hide others.
std::string CallerBytes(std::string_view input) {
  std::string bytes(input);
#ifndef ZEMBRIT_FUZZ_OPEN_FAULTS
  std::erase_if(bytes, [](char c) { return c == '\n' || c == '\t'; });
#endif
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::Caller caller;
  caller.Ansi = (data[0] & 1) == 0;
  const std::string bytes = CallerBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  fuzz::ScratchInstallation installation(caller);
  ChatHost host;
  host.QueueExtendedKey(door::kScanF10);
  host.Type(bytes);
  host.QueueKeys("\x1b", EscapeDueMs(data[0], bytes.size()));
  fuzz::RunProgram(host);
  fuzz::ExpectNoLockLeft();
  return 0;
}
