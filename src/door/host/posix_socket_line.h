// The caller on a telnet connection: a connected stream socket the board
// hands over (the handle DOOR32.SYS names), or standard input when a
// launcher starts the door on the accepted connection (inetd-style). The
// telnet protocol is the codec's (door/host/telnet_codec.h). The socket is
// read and written without blocking call by call, so its own modes, which
// the board shares, are never changed; the end of the stream, a reset or
// an error is the carrier's loss. It is never closed or shut down: the
// board has it back as it was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "door/host/posix_line.h"
#include "door/host/telnet_codec.h"

namespace door {

class PosixSocketLine final : public PosixLine {
 public:
  // What the door says first: nothing on a board's socket, which the board
  // has set up already; its own offers where nobody did before it.
  enum class Opening { kQuiet, kOffer };

  PosixSocketLine(int fd, Opening opening) : fd_(fd), opening_(opening) {}
  ~PosixSocketLine() override { Close(); }
  PosixSocketLine(const PosixSocketLine&) = delete;
  PosixSocketLine& operator=(const PosixSocketLine&) = delete;

  // False with errno set when the handle is not a connected stream socket:
  // EBADF (nothing open there), ENOTSOCK, EPROTOTYPE (not a stream) or
  // ENOTCONN.
  bool Open(int port) override;
  bool Configure(int32_t) override { return IsOpen(); }  // no rate on a connection
  void Close() override;
  // Every 0xFF doubled.
  void Send(std::string_view bytes) override;

 protected:
  bool CarrierSignal() override;
  void Received(std::string_view wire) override;
  ssize_t ReadFrom(int fd, char* buffer, size_t size) override;
  ssize_t WriteTo(int fd, const char* bytes, size_t size) override;

 private:
  int fd_;
  Opening opening_;
  TelnetCodec telnet_;
  std::string data_;     // what Received keeps for the door, reused
  std::string answers_;  // what it answers, reused
  std::string wire_;     // what Send encodes, reused
};

}  // namespace door
