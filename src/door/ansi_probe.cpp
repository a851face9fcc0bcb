#include "door/ansi_probe.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/local_ansi.h"
#include "door/serial_port.h"
#include "door/wait_checks.h"

namespace door {

namespace {

constexpr int kTicksPerSecond = 18;  // the timer runs at 18.2; the count uses 18
constexpr int kSlowLineSeconds = 6;
constexpr int kFastLineSeconds = 3;
constexpr int32_t kFastLineBaud = 2400;
constexpr int kAnswerGapSeconds = 1;
constexpr int kEscape = 27;
// An answer is a dozen bytes; a caller who sends on and on is not waited
// for past these.
constexpr int kMostAnswerBytes = 64;
constexpr uint64_t kLongestAnswerMs = 2000;
// Keys typed ahead of the probe are a few; a caller who floods the line
// before it is not read for ever.
constexpr int kMostTypedAhead = 256;

// Milliseconds until the host's tick count next changes (at least one).
int MsToNextTick(Host& host) {
  uint64_t now = host.MonotonicMs();
  uint64_t nextTick = now * 182 / 10000 + 1;
  uint64_t at = (nextTick * 10000 + 181) / 182;  // first millisecond of that tick
  return at > now ? static_cast<int>(at - now) : 1;
}

// Until the next tick, or a byte of the caller's before it. A key of the
// sysop's that is waiting stays for the door's next read: the wait then
// sleeps the tick through rather than wake at once for it again and again.
void WaitATick(Host& host) {
  if (host.KeyWaiting()) {
    host.Delay(MsToNextTick(host));
  } else {
    host.WaitForInput(MsToNextTick(host));
  }
}

// The terminal's answer to the cursor-position request, ESC [ row ; column
// R, taken a byte at a time. Anything else ends it without a column.
class CursorReport : public AnsiSink {
 public:
  void Feed(uint8_t byte) { parser_.Feed(byte, *this); }
  bool Ended() const { return ended_; }
  std::optional<int> Column() const { return column_; }

  void Print(uint8_t) override { ended_ = true; }
  void Execute(uint8_t) override { ended_ = true; }
  void DispatchCsi(uint8_t final, std::string_view parameters) override {
    ended_ = true;
    const size_t separator = parameters.find(';');
    if (final != 'R' || separator == std::string_view::npos) return;
    column_ = TakeNumber(parameters.substr(separator + 1)).Number;
  }

 private:
  AnsiParser parser_;
  bool ended_ = false;
  std::optional<int> column_;
};

// A key typed just before a question would be taken for the answer.
void DropTypedAhead() {
  for (int dropped = 0; dropped < kMostTypedAhead && CarrierDetected() && RxReady(); ++dropped) ReadModemByte();
}

// The answer after its ESC, a byte at a time to `take` while it wants more,
// as far as an answer goes: up to a pause of a second, its most bytes or
// its longest time.
void ReadRestOfAnswer(const std::function<bool(uint8_t)>& take) {
  Host& host = TheHost();
  const uint64_t start = host.MonotonicMs();
  for (int taken = 1; taken < kMostAnswerBytes && host.MonotonicMs() - start < kLongestAnswerMs; ++taken) {
    const int byte = WaitModemByte(kAnswerGapSeconds);
    if (byte == -1 || !take(static_cast<uint8_t>(byte))) return;
  }
}

int AnswerWaitSeconds() { return DoorSession.BaudRate < kFastLineBaud ? kSlowLineSeconds : kFastLineSeconds; }

}  // namespace

int WaitModemByte(int seconds) {
  Host& host = TheHost();
  uint32_t tick = host.Ticks();
  int64_t budget = int64_t{kTicksPerSecond} * seconds;
  for (;;) {
    EndWaitIfOver(OnHangUp::kSilent);
    if (RxReady()) return ReadModemByte();
    uint32_t now = host.Ticks();
    if (now != tick) {
      // Every tick that passed counts, also when one wait spans several.
      budget -= now - tick;
      tick = now;
      if (budget <= 0) return -1;
    }
    WaitATick(host);
  }
}

bool DetectAnsi() {
  if (DoorSession.BaudRate == 0) return true;
  DropTypedAhead();
  DoorWrite(kAnsiProbe);
  if (WaitModemByte(AnswerWaitSeconds()) != kEscape) return false;
  // Only the ESC decides; the rest of the answer is read and dropped.
  ReadRestOfAnswer([](uint8_t) { return true; });
  return true;
}

bool DetectUtf8() {
  DropTypedAhead();
  SendString(kUtf8Probe);
  if (WaitModemByte(AnswerWaitSeconds()) != kEscape) return false;
  CursorReport report;
  report.Feed(kEscape);
  ReadRestOfAnswer([&report](uint8_t byte) {
    report.Feed(byte);
    return !report.Ended();
  });
  constexpr int kOneColumnOn = 2;  // the probe starts in column 1
  return report.Column() == kOneColumnOn;
}

}  // namespace door
