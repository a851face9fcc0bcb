#include "door/host/posix_terminal.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "door/host/key_decoder.h"
#include "door/host/posix_clock.h"

namespace door::posix {

namespace {

constexpr std::string_view kEnterScreen = "\x1b[?1049h";
// Default colours, cursor shown, normal screen: what the shell expects back.
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The terminal as the door found it. Written before any handler that reads
// it is installed; read by RestoreTerminalFromSignal.
struct SavedTerminal {
  int InFd = -1;
  int OutFd = -1;
  termios Mode{};
  volatile sig_atomic_t Saved = 0;
  volatile sig_atomic_t InScreen = 0;
};
SavedTerminal saved;
SavedTerminal callerSaved;  // the caller's on standard I/O; OutFd and InScreen unused

termios RawMode(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void SetMode(int fd, const termios& mode) {
  while (tcsetattr(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace

Terminal::Terminal(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {
  if (isatty(inFd) != 1 || isatty(outFd) != 1) return;
  termios mode{};
  if (tcgetattr(inFd, &mode) != 0) return;
  saved.InFd = inFd;
  saved.OutFd = outFd;
  saved.Mode = mode;
  saved.InScreen = 0;
  saved.Saved = 1;
  isTerminal_ = true;
}

Terminal::~Terminal() {
  if (!isTerminal_) return;
  if (InScreen()) {
    LeaveScreen();
  } else {
    SetMode(inFd_, saved.Mode);  // whatever a shell or a stop left behind
  }
  saved.Saved = 0;
}

bool Terminal::InScreen() const { return isTerminal_ && saved.InScreen != 0; }

void Terminal::EnterScreen(std::string& out) {
  if (!isTerminal_) return;
  saved.InScreen = 1;  // from here on a crash leaves the screen too
  SetMode(inFd_, RawMode(saved.Mode));
  out += kEnterScreen;
}

void Terminal::LeaveScreen() {
  if (!InScreen()) return;
  WriteAll(std::string_view(kLeaveScreen, sizeof kLeaveScreen - 1));
  SetMode(inFd_, saved.Mode);
  saved.InScreen = 0;
}

TerminalSize Terminal::Size() const {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_col, ws.ws_row};
}

bool Terminal::WriteAll(std::string_view bytes) {
  if (lost_) return false;
  if (!WriteAllTo(outFd_, bytes)) lost_ = true;
  return !lost_;
}

bool ReadKeys(int fd, KeyDecoder& decoder) {
  std::array<char, 256> buffer;
  ssize_t n = read(fd, buffer.data(), buffer.size());
  if (n > 0) decoder.Feed(std::string_view(buffer.data(), static_cast<size_t>(n)), MonotonicMs());
  return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, 1000) == 0) return false;  // nobody drains it: give up
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

bool TakeCallerTerminal(int fd) {
  termios mode{};
  if (isatty(fd) != 1 || tcgetattr(fd, &mode) != 0) return false;
  callerSaved.InFd = fd;
  callerSaved.Mode = mode;
  callerSaved.Saved = 1;
  SetMode(fd, RawMode(mode));
  return true;
}

void GiveBackCallerTerminal() {
  if (callerSaved.Saved == 0) return;
  SetMode(callerSaved.InFd, callerSaved.Mode);  // fails quietly on a terminal that hung up
  callerSaved.Saved = 0;
}

void RestoreCallerTerminalFromSignal() noexcept {
  if (callerSaved.Saved == 0) return;
  int savedErrno = errno;
  tcsetattr(callerSaved.InFd, TCSANOW, &callerSaved.Mode);
  errno = savedErrno;
}

void RestoreTerminalFromSignal() noexcept {
  if (saved.Saved == 0) return;
  int savedErrno = errno;
  if (saved.InScreen != 0) {
    ssize_t ignored = write(saved.OutFd, kLeaveScreen, sizeof kLeaveScreen - 1);
    (void)ignored;
    saved.InScreen = 0;
  }
  tcsetattr(saved.InFd, TCSANOW, &saved.Mode);
  errno = savedErrno;
}

}  // namespace door::posix
