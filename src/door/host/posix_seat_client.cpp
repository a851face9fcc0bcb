#include "door/host/posix_seat_client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include <poll.h>

namespace door::posix {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

SeatContact Failed(std::string problem) {
  SeatContact contact;
  contact.Problem = std::move(problem);
  return contact;
}

SeatContact NoVisit() {
  SeatContact contact;
  contact.How = SeatContact::Outcome::kNoVisit;
  return contact;
}

// The node number a socket's name gives: digits and the seat's suffix.
std::optional<int> NodeOfSocketName(const std::string& name) {
  constexpr std::string_view kSuffix = kSeatSuffix;
  constexpr size_t kMaxDigits = 5;
  if (!name.ends_with(kSuffix) || name.size() <= kSuffix.size() || name.size() > kSuffix.size() + kMaxDigits) {
    return std::nullopt;
  }
  std::string digits = name.substr(0, name.size() - kSuffix.size());
  if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return std::stoi(digits);
}

// Waits up to the deadline for the node's first frame.
Heard AwaitFrame(int fd, Clock::time_point deadline, seat::Frame& frame) {
  for (;;) {
    Heard heard = ReceiveFrame(fd, frame);
    if (heard != Heard::kNothing) return heard;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Heard::kNothing;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

SeatContact Hear(SocketFd link, const seat::Frame& frame) {
  if (frame.Type == seat::FrameType::kRefused) return Failed(seat::RefusalText(frame.Payload));
  if (frame.Type != seat::FrameType::kStatus) return Failed("it answered with something that is not its status");
  std::optional<uint8_t> version = seat::StatusVersion(frame.Payload);
  if (version && *version != seat::kVersion) {
    return Failed("its door speaks version " + std::to_string(*version) + " of the seat's protocol, this program " +
                  std::to_string(seat::kVersion));
  }
  std::optional<NodeStatus> status = seat::DecodeStatus(frame.Payload);
  if (!status) return Failed("its status is broken");
  SeatContact contact;
  contact.How = SeatContact::Outcome::kAnswered;
  contact.Status = *status;
  contact.Link = std::move(link);
  return contact;
}

// A socket's address holds a short path only: a long one may still be
// reached from the current directory (the door binds its own that way).
std::string ReachablePath(const fs::path& socketPath) {
  std::string path = socketPath.string();
  if (FitsSocketAddress(path)) return path;
  std::error_code error;
  fs::path relative = fs::proximate(socketPath, error);
  return error ? path : relative.string();
}

}  // namespace

fs::path SeatSocketPath(const fs::path& installation, int node) {
  return installation / kSeatDirectory / SeatSocketName(node);
}

SeatContact ContactSeat(const fs::path& socketPath, int timeoutMs) {
  SocketFd link = SeatSocket();
  if (!link.Valid()) return Failed(std::strerror(errno));
  int error = ConnectSeat(link.Get(), ReachablePath(socketPath));
  if (error == ENOENT || error == ECONNREFUSED) return NoVisit();
  if (error == ENAMETOOLONG) return Failed("the path of its socket is too long for a socket's address");
  if (error != 0) return Failed(std::strerror(error));
  seat::Frame frame;
  switch (AwaitFrame(link.Get(), Clock::now() + std::chrono::milliseconds(timeoutMs), frame)) {
    case Heard::kFrame: return Hear(std::move(link), frame);
    case Heard::kNothing: return Failed("it did not answer within " + std::to_string(timeoutMs / 1000) + " s");
    case Heard::kGone: return Failed("it closed the connection without a word");
    case Heard::kMalformed: break;
  }
  return Failed("it sent a broken frame");
}

SeatList ListSeats(const fs::path& installation, int timeoutMs) {
  SeatList list;
  const fs::path directory = installation / kSeatDirectory;
  std::error_code error;
  if (!fs::exists(directory, error)) return list;  // no node ever offered a seat here
  std::vector<int> nodes;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (std::optional<int> node = NodeOfSocketName(it->path().filename().string())) nodes.push_back(*node);
  }
  if (error) {
    list.Readable = false;
    list.Problems.push_back(directory.string() + ": " + error.message());
    return list;
  }
  std::ranges::sort(nodes);
  for (int node : nodes) {
    SeatContact contact = ContactSeat(SeatSocketPath(installation, node), timeoutMs);
    if (contact.How == SeatContact::Outcome::kAnswered) list.Nodes.push_back(contact.Status);
    if (contact.How == SeatContact::Outcome::kFailed) {
      list.Problems.push_back("node " + std::to_string(node) + ": " + contact.Problem);
    }
  }
  return list;
}

}  // namespace door::posix
