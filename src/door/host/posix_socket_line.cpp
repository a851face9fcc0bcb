#include "door/host/posix_socket_line.h"

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>

#include "door/host/posix_signals.h"

namespace door {

namespace {

// Whether the handle is a connected stream socket; errno says why not.
bool ConnectedStreamSocket(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;  // EBADF
  if (!S_ISSOCK(info.st_mode)) {
    errno = ENOTSOCK;
    return false;
  }
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return false;
  if (type != SOCK_STREAM) {
    errno = EPROTOTYPE;
    return false;
  }
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;  // ENOTCONN
}

}  // namespace

bool PosixSocketLine::Open(int) {
  if (IsOpen()) return true;
  if (!ConnectedStreamSocket(fd_)) return false;
  Attach(fd_, fd_, false);
  if (opening_ == Opening::kOffer) {
    std::string offers;
    telnet_.Offer(offers);
    Answer(offers);
  }
  return true;
}

void PosixSocketLine::Close() {
  if (!IsOpen()) return;
  FinishOutput();
  Detach();
}

void PosixSocketLine::Send(std::string_view bytes) {
  if (!IsOpen()) return;
  wire_.clear();
  telnet_.Encode(bytes, wire_);
  PosixLine::Send(wire_);
}

void PosixSocketLine::Received(std::string_view wire) {
  data_.clear();
  answers_.clear();
  telnet_.Receive(wire, data_, answers_);
  TakeIn(data_);
  Answer(answers_);
}

// A board's hang-up signal means the caller is gone too.
bool PosixSocketLine::CarrierSignal() { return !posix::HangUpSignalled(); }

// Each call on its own is non-blocking and raises no SIGPIPE; the socket's
// flags stay the board's.
ssize_t PosixSocketLine::ReadFrom(int fd, char* buffer, size_t size) { return recv(fd, buffer, size, MSG_DONTWAIT); }

ssize_t PosixSocketLine::WriteTo(int fd, const char* bytes, size_t size) {
  return send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace door
