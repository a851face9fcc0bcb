// The seat's socket as both of its ends use it: a descriptor that closes
// itself, and frames sent and received whole, never waiting (the
// protocol is in seat_protocol.h).
#pragma once

#include <string>
#include <string_view>

#include "door/host/seat_protocol.h"

namespace door::posix {

// Where a node's seat is offered, in the door's directory: nodes/<node>.sock.
inline constexpr char kSeatDirectory[] = "nodes";
inline constexpr std::string_view kSeatSuffix = ".sock";
inline std::string SeatSocketName(int node) { return std::to_string(node) + std::string(kSeatSuffix); }

// Owns one descriptor; -1 for none.
class SocketFd {
 public:
  SocketFd() = default;
  explicit SocketFd(int fd) : fd_(fd) {}
  ~SocketFd() { Reset(); }
  SocketFd(SocketFd&& other) noexcept : fd_(other.Release()) {}
  SocketFd& operator=(SocketFd&& other) noexcept;
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  void Reset();

 private:
  int fd_ = -1;
};

// A socket of the seat's kind (SOCK_SEQPACKET, non-blocking, closed on
// exec), unconnected; invalid when none can be made.
SocketFd SeatSocket();

enum class Sent { kSent, kNoRoom, kGone };
Sent SendFrame(int fd, seat::FrameType type, std::string_view payload);

enum class Heard { kFrame, kNothing, kGone, kMalformed };
// The next frame, if one is waiting; kGone when the other end closed.
Heard ReceiveFrame(int fd, seat::Frame& frame);

// The user id of the process at the other end of a connected socket; -1
// when the system does not say.
long PeerUid(int fd);

// A path that fits a Unix socket's address; false when it is too long.
bool FitsSocketAddress(const std::string& path);

// Binds fd to a new socket at path; the errno of bind(), or 0.
int BindSeat(int fd, const std::string& path);

// Connects fd to the socket at path; the errno of connect(), or 0. A
// connection that is still being made (the node has not taken it yet)
// counts as made.
int ConnectSeat(int fd, const std::string& path);

}  // namespace door::posix
