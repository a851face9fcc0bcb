#include "door/ansi_probe.h"

#include <cstdint>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "door/serial_port.h"

namespace door {

namespace {

constexpr int kTicksPerSecond = 18;  // the timer runs at 18.2; the count uses 18
constexpr int kSlowLineSeconds = 6;
constexpr int kFastLineSeconds = 3;
constexpr int32_t kFastLineBaud = 2400;
constexpr int kAnswerGapSeconds = 1;
constexpr int kEscape = 27;

// Milliseconds until the host's tick count next changes (at least one).
int MsToNextTick(Host& host) {
  uint64_t now = host.MonotonicMs();
  uint64_t nextTick = now * 182 / 10000 + 1;
  uint64_t at = (nextTick * 10000 + 181) / 182;  // first millisecond of that tick
  return at > now ? static_cast<int>(at - now) : 1;
}

}  // namespace

int WaitModemByte(int seconds) {
  Host& host = TheHost();
  uint32_t tick = host.Ticks();
  int64_t budget = int64_t{kTicksPerSecond} * seconds;
  for (;;) {
    if (!CarrierDetected() || host.StopRequested()) throw ProgramExit{0};
    if (RxReady()) return ReadModemByte();
    uint32_t now = host.Ticks();
    if (now != tick) {
      // Every tick that passed counts, also when one wait spans several.
      budget -= now - tick;
      tick = now;
      if (budget <= 0) return -1;
    }
    host.WaitForInput(MsToNextTick(host));
  }
}

bool DetectAnsi() {
  if (DoorSession.BaudRate == 0) return true;
  // A key typed just before the probe would be taken for the answer.
  while (CarrierDetected() && RxReady()) ReadModemByte();
  DoorWrite(kAnsiProbe);
  int first = WaitModemByte(DoorSession.BaudRate < kFastLineBaud ? kSlowLineSeconds : kFastLineSeconds);
  if (first != kEscape) return false;
  // Only the ESC decides; the rest of the answer is read and dropped.
  while (WaitModemByte(kAnswerGapSeconds) != -1) {
  }
  return true;
}

}  // namespace door
