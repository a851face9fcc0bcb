#include "door/host/posix_seat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace door::posix {

namespace {

constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kSocketMode = 0600;
constexpr int kBacklog = 8;
constexpr size_t kMaxAcceptsPerWake = 8;

// The socket this process made, where a signal handler can reach it: the
// handler may only compare and unlink.
struct MadeSocket {
  char Path[PATH_MAX] = {};
  pid_t Owner = 0;
  dev_t Device = 0;
  ino_t Inode = 0;
};
MadeSocket made;

// Removes the socket when it is still the one this process made: a child
// (forked, not yet another program) leaves it alone, and so does anyone
// once another door has put a socket of its own there.
void RemoveMadeSocket() noexcept {
  if (made.Path[0] == '\0' || getpid() != made.Owner) return;
  struct stat st {};
  if (lstat(made.Path, &st) == 0 && st.st_dev == made.Device && st.st_ino == made.Inode) unlink(made.Path);
  made.Path[0] = '\0';
}

void RememberSocket(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  std::string whole = path;
  std::array<char, PATH_MAX> cwd{};
  if (getcwd(cwd.data(), cwd.size()) != nullptr) whole = std::string(cwd.data()) + "/" + path;
  if (whole.size() >= sizeof made.Path) whole = path;  // the door does not change directory
  std::memcpy(made.Path, whole.c_str(), whole.size() + 1);
  made.Owner = getpid();
  made.Device = st.st_dev;
  made.Inode = st.st_ino;
}

// The nodes directory, this user's and closed to everyone else.
bool PrepareDirectory() {
  if (mkdir(kSeatDirectory, kDirectoryMode) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(kSeatDirectory, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return (st.st_mode & 07777) == kDirectoryMode || chmod(kSeatDirectory, kDirectoryMode) == 0;
}

// True when the name is free: nothing there, or a socket nobody listens on
// (its door was killed), which is removed. A live seat, or anything else
// under the name, is left alone.
bool ClaimName(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISSOCK(st.st_mode)) return false;
  SocketFd probe = SeatSocket();
  if (!probe.Valid() || ConnectSeat(probe.Get(), path) != ECONNREFUSED) return false;
  return unlink(path.c_str()) == 0;
}

SocketFd Listen(const std::string& path) {
  SocketFd listener = SeatSocket();
  if (!listener.Valid()) return listener;
  mode_t previous = umask(static_cast<mode_t>(~kSocketMode & 0777));
  int error = BindSeat(listener.Get(), path);
  umask(previous);
  if (error != 0) return SocketFd();
  if (chmod(path.c_str(), kSocketMode) != 0 || listen(listener.Get(), kBacklog) != 0) {
    unlink(path.c_str());
    return SocketFd();
  }
  return listener;
}

bool MayWatch(int fd) {
  long uid = PeerUid(fd);
  return uid == 0 || (uid >= 0 && static_cast<uid_t>(uid) == geteuid());
}

std::string NodeName(int node) { return "node " + std::to_string(node); }

}  // namespace

std::unique_ptr<Seat> Seat::Offer(int node, const TextScreen& screen, StatusSource status) {
  if (node < 0 || made.Path[0] != '\0' || !PrepareDirectory()) return nullptr;
  std::string path = std::string(kSeatDirectory) + "/" + SeatSocketName(node);
  if (!ClaimName(path)) return nullptr;
  SocketFd listener = Listen(path);
  if (!listener.Valid()) return nullptr;
  RememberSocket(path);
  return std::unique_ptr<Seat>(new Seat(node, std::move(path), std::move(listener), screen, std::move(status)));
}

Seat::Seat(int node, std::string path, SocketFd listener, const TextScreen& screen, StatusSource status)
    : node_(node),
      path_(std::move(path)),
      listener_(std::move(listener)),
      screen_(screen),
      status_(std::move(status)) {}

Seat::~Seat() {
  watcher_.Reset();
  visitors_.clear();
  listener_.Reset();
  RemoveMadeSocket();
}

size_t Seat::PollFds(pollfd* fds) const {
  size_t count = 0;
  if (listener_.Valid()) fds[count++] = {listener_.Get(), POLLIN, 0};
  if (watcher_.Valid()) {
    fds[count++] = {watcher_.Get(), static_cast<short>(POLLIN | (awaitingRoom_ ? POLLOUT : 0)), 0};
  }
  for (const SocketFd& visitor : visitors_) fds[count++] = {visitor.Get(), POLLIN, 0};
  return count;
}

void Seat::Handle(const pollfd* fds, size_t count) {
  bool connecting = false;
  for (size_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == listener_.Get()) {
      connecting = true;  // taken last, so no new descriptor meets an old report
    } else if (fds[i].fd == watcher_.Get()) {
      if ((fds[i].revents & POLLOUT) != 0 && awaitingRoom_) {
        awaitingRoom_ = false;
        Present();
      }
      if ((fds[i].revents & ~POLLOUT) != 0) HearWatcher();
    } else {
      HearVisitor(fds[i].fd);
    }
  }
  if (connecting) Accept();
}

void Seat::Accept() {
  for (size_t i = 0; i < kMaxAcceptsPerWake; ++i) {
    SocketFd connection(accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection.Valid()) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) StopListening();
      return;
    }
    if (!MayWatch(connection.Get())) {
      Refuse(std::move(connection),
             "The seat of " + NodeName(node_) + " is only for the user the door runs as, and root.");
      continue;
    }
    Admit(std::move(connection));
  }
}

// A listener that cannot take a connection (out of descriptors) would wake
// every wait at once, for ever: the node stops offering its seat instead.
void Seat::StopListening() {
  listener_.Reset();
  RemoveMadeSocket();
}

// Every connection let in hears the status first; the oldest of too many
// that said nothing since makes room.
void Seat::Admit(SocketFd connection) {
  if (SendFrame(connection.Get(), seat::FrameType::kStatus, seat::EncodeStatus(status_())) != Sent::kSent) return;
  if (visitors_.size() == kMaxVisitors) visitors_.erase(visitors_.begin());
  visitors_.push_back(std::move(connection));
}

void Seat::Refuse(SocketFd connection, const std::string& why) {
  SendFrame(connection.Get(), seat::FrameType::kRefused, why);
}

void Seat::HearVisitor(int fd) {
  auto found = std::ranges::find(visitors_, fd, &SocketFd::Get);
  if (found == visitors_.end()) return;
  seat::Frame frame;
  Heard heard = ReceiveFrame(fd, frame);
  if (heard == Heard::kNothing) return;
  SocketFd visitor = std::move(*found);
  visitors_.erase(found);
  if (heard != Heard::kFrame || frame.Type != seat::FrameType::kWatch) return;  // gone, or no watcher
  if (!seat::IsWatchOfThisVersion(frame.Payload)) {
    Refuse(std::move(visitor), "The door on " + NodeName(node_) + " speaks version " + std::to_string(seat::kVersion) +
                                   " of the seat's protocol.");
  } else if (watcher_.Valid()) {
    Refuse(std::move(visitor), "Another sysop is watching " + NodeName(node_) + ": the seat takes one at a time.");
  } else {
    TakeSeat(std::move(visitor));
  }
}

void Seat::TakeSeat(SocketFd connection) {
  watcher_ = std::move(connection);
  awaitingRoom_ = false;
  feed_.Restart();
  Present();
}

void Seat::HearWatcher() {
  for (size_t i = 0; i < kMaxFramesPerWake && watcher_.Valid(); ++i) {
    seat::Frame frame;
    Heard heard = ReceiveFrame(watcher_.Get(), frame);
    if (heard == Heard::kNothing) return;
    std::optional<std::string> keys;
    if (heard == Heard::kFrame && frame.Type == seat::FrameType::kKeys) keys = seat::DecodeKeys(frame.Payload);
    if (!keys) {
      Detach();  // gone, or a frame no watcher sends
      return;
    }
    QueueKeys(*keys);
  }
}

// A frame's keys go in whole or, when the queue has no room, not at all.
// Alt+D is not among them: the door has no terminal to run a shell on,
// and the sysop at the seat has a shell already.
void Seat::QueueKeys(const std::string& keys) {
  if (keys_.size() + keys.size() > kMaxQueuedKeys) return;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) {
      keys_.push_back(static_cast<uint8_t>(keys[i]));
      continue;
    }
    uint8_t scan = static_cast<uint8_t>(keys[++i]);
    if (scan == kScanAltD) continue;
    keys_.push_back(0);
    keys_.push_back(scan);
  }
}

uint8_t Seat::ReadKey() {
  if (keys_.empty()) return 0;
  uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void Seat::Present() {
  if (!watcher_.Valid() || awaitingRoom_) return;
  std::optional<std::string> payload = feed_.Next(screen_);
  if (!payload) return;
  switch (SendFrame(watcher_.Get(), seat::FrameType::kScreen, *payload)) {
    case Sent::kSent: return;
    case Sent::kNoRoom:
      feed_.Restart();
      awaitingRoom_ = true;
      return;
    case Sent::kGone: Detach(); return;
  }
}

// The watcher's keys still queued are the sysop's: they stay.
void Seat::Detach() {
  watcher_.Reset();
  awaitingRoom_ = false;
}

void RemoveSeatFromSignal() noexcept { RemoveMadeSocket(); }

}  // namespace door::posix
