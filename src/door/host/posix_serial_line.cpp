#include "door/host/posix_serial_line.h"

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "door/host/posix_exact_rate.h"

namespace door {

namespace {

struct Rate {
  int32_t BitsPerSecond;
  speed_t Speed;
};

// clang-format off
constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},   {115200, B115200},
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};
// clang-format on

std::optional<speed_t> SpeedOf(int32_t rate) {
  for (const Rate& r : kRates) {
    if (r.BitsPerSecond == rate) return r.Speed;
  }
  return std::nullopt;
}

// Raw 8N1: every byte as it comes, no parity, no translation, no signals,
// no flow control by the kernel but CTS, no hang-up at close, and the
// modem's carrier line watched by the door rather than by the kernel.
void MakeRaw(termios& mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | HUPCL);
  mode.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  mode.c_cc[VMIN] = 1;  // with O_NONBLOCK an empty read is EAGAIN, never a false end of file
  mode.c_cc[VTIME] = 0;
}

bool SetMode(int fd, const termios& mode) {
  for (;;) {
    if (tcsetattr(fd, TCSANOW, &mode) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool Program(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;  // ENOTTY: not a serial device
  MakeRaw(mode);
  return SetMode(fd, mode);
}

// At a standard rate, the device runs at that rate or the setting fails.
bool SetStandardRate(int fd, speed_t speed) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  cfsetispeed(&mode, speed);
  cfsetospeed(&mode, speed);
  if (!SetMode(fd, mode)) return false;
  // A driver that cannot run at the rate puts another one in its place.
  termios taken{};
  if (tcgetattr(fd, &taken) != 0 || cfgetospeed(&taken) != speed) {
    errno = EINVAL;
    return false;
  }
  return true;
}

}  // namespace

std::optional<int32_t> PosixSerialLine::StandardRateFor(int32_t rate) {
  if (rate <= 0) return std::nullopt;
  for (const Rate& r : kRates) {
    if (r.BitsPerSecond >= rate) return r.BitsPerSecond;
  }
  return std::nullopt;
}

bool PosixSerialLine::Open(int) {
  if (IsOpen()) return true;
  int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!Program(fd)) {
    int why = errno;
    close(fd);
    errno = why;
    return false;
  }
  int status = 0;
  modemLines_ = ioctl(fd, TIOCMGET, &status) == 0;
  if (modemLines_) {
    int raise = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &raise);
  }
  fd_ = fd;
  Attach(fd, fd, false);
  return true;
}

bool PosixSerialLine::Configure(int32_t rate) {
  if (!IsOpen()) return false;
  if (rate == 0) return true;
  if (std::optional<speed_t> speed = SpeedOf(rate)) return SetStandardRate(fd_, *speed);
  if (SetExactRate(fd_, rate)) return true;
  // A modem's rate the driver cannot run at exactly: the next standard rate
  // up, so the line is never slower than the caller's connection.
  std::optional<int32_t> above = StandardRateFor(rate);
  if (!above) {
    errno = EINVAL;
    return false;
  }
  return SetStandardRate(fd_, *SpeedOf(*above));
}

void PosixSerialLine::Close() {
  if (!IsOpen()) return;
  FinishOutput();
  // What a stuck line would not take would hold close() for half a minute.
  if (FlushGaveUp()) tcflush(fd_, TCOFLUSH);
  if (modemLines_) {
    int rts = TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &rts);  // DTR stays up: the modem keeps the call for the board
  }
  Detach();
  close(fd_);
  fd_ = -1;
}

bool PosixSerialLine::CarrierSignal() {
  if (modemLines_) {
    int status = 0;
    return ioctl(fd_, TIOCMGET, &status) == 0 && (status & TIOCM_CAR) != 0;
  }
  pollfd other{fd_, POLLIN, 0};
  return poll(&other, 1, 0) >= 0 && (other.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void PosixSerialLine::HoldOutput(bool hold) {
  if (fd_ >= 0) tcflow(fd_, hold ? TCOOFF : TCOON);
}

}  // namespace door
