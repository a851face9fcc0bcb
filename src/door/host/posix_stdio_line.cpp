#include "door/host/posix_stdio_line.h"

#include <fcntl.h>

#include "door/host/posix_signals.h"
#include "door/host/posix_terminal.h"

namespace door {

bool PosixStdioLine::Open(int) {
  if (IsOpen()) return true;
  if (fcntl(in_, F_GETFD) < 0 || fcntl(out_, F_GETFD) < 0) return false;
  // A board hands over its pseudo-terminal in cooked mode: echo, line
  // editing, ^C, ^S and ^Q would all be the kernel's.
  tookTerminal_ = posix::TakeCallerTerminal(in_) || posix::TakeCallerTerminal(out_);
  Attach(in_, out_, true);
  return true;
}

void PosixStdioLine::Close() {
  if (!IsOpen()) return;
  FinishOutput();
  if (tookTerminal_) posix::GiveBackCallerTerminal();
  tookTerminal_ = false;
  Detach();
}

bool PosixStdioLine::CarrierSignal() { return !posix::HangUpSignalled(); }

}  // namespace door
