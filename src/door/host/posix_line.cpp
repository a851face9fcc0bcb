#include "door/host/posix_line.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include "door/host/posix_clock.h"
#include "door/host/posix_signals.h"

namespace door {

namespace {

constexpr size_t kReadPiece = 512;
// Reads per pump at most: a caller's flood cannot hold the door here.
constexpr int kMaxReadsPerPump = 16;
// The door's output waiting for the next flush; beyond this it flushes at once.
constexpr size_t kMaxGathered = 64 * 1024;
// The most the caller's hold keeps: a caller who never releases it cannot
// make the door's output grow without end. What comes after is lost, as on
// a line that takes nothing.
constexpr size_t kMaxHeld = 1024 * 1024;
// Output waiting beyond which the line's own answers are dropped.
constexpr size_t kMaxWithAnswers = 2 * kMaxGathered;

}  // namespace

void PosixLine::Attach(int inFd, int outFd, bool outBlocks) {
  inFd_ = inFd;
  outFd_ = outFd;
  outBlocks_ = outBlocks;
  hungUp_ = false;
  held_ = false;
  gaveUp_ = false;
  answered_ = false;
  rx_ = ReceiveQueue{};
  out_.clear();
}

void PosixLine::Detach() {
  inFd_ = -1;
  outFd_ = -1;
  out_.clear();
  answered_ = false;
}

int PosixLine::PollFd() const { return IsOpen() && !hungUp_ ? inFd_ : -1; }

// ---- receiving ----

// Takes in what the caller has sent, as the serial port's interrupt did.
void PosixLine::Pump() {
  if (!IsOpen() || hungUp_) return;
  std::array<char, kReadPiece> buffer;
  for (int reads = 0; reads < kMaxReadsPerPump; ++reads) {
    pollfd in{inFd_, POLLIN | POLLRDHUP, 0};
    if (poll(&in, 1, 0) <= 0) return;
    if ((in.revents & POLLNVAL) != 0) {
      LoseCarrier();
      return;
    }
    ssize_t n = ReadFrom(inFd_, buffer.data(), buffer.size());
    if (n > 0) {
      Received(std::string_view(buffer.data(), static_cast<size_t>(n)));
      // A short read took all there was, unless the other side has gone
      // (or, on a socket, stopped sending): then read on to its end.
      if (static_cast<size_t>(n) < buffer.size() && (in.revents & (POLLHUP | POLLRDHUP)) == 0) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    LoseCarrier();  // end of file or EIO: the other side has gone
    return;
  }
}

void PosixLine::TakeIn(std::string_view bytes) {
  rx_.Take(bytes);
  NoteHold();
}

ssize_t PosixLine::ReadFrom(int fd, char* buffer, size_t size) { return read(fd, buffer, size); }

ssize_t PosixLine::WriteTo(int fd, const char* bytes, size_t size) { return write(fd, bytes, size); }

void PosixLine::NoteHold() {
  if (rx_.XoffReceived() == held_) return;
  held_ = rx_.XoffReceived();
  HoldOutput(held_);
}

void PosixLine::EndHold() {
  rx_.ReleaseXoff();
  NoteHold();
}

void PosixLine::FinishOutput() {
  EndHold();
  Flush();
}

void PosixLine::LoseCarrier() {
  hungUp_ = true;
  EndHold();
}

bool PosixLine::ByteWaiting() {
  if (rx_.Empty()) Pump();
  if (answered_) Flush();  // the caller may wait for the answer before it sends more
  return !rx_.Empty();
}

uint8_t PosixLine::ReadByte() { return rx_.Pop(); }

bool PosixLine::CarrierDetected() {
  if (!IsOpen()) return false;
  Pump();
  if (hungUp_) return false;
  if (CarrierSignal()) return true;
  EndHold();
  return false;
}

// ---- sending ----

void PosixLine::Send(std::string_view bytes) {
  if (!IsOpen()) return;
  if (rx_.XoffReceived() && out_.size() >= kMaxHeld) return;
  out_.append(bytes);
  if (out_.size() >= kMaxGathered) Flush();
}

void PosixLine::Answer(std::string_view bytes) {
  if (bytes.empty() || !IsOpen() || out_.size() + bytes.size() > kMaxWithAnswers) return;
  out_.append(bytes);
  answered_ = true;
}

// Answers to what comes in meanwhile join the output and leave in the same
// flush.
void PosixLine::Flush() {
  size_t sent = 0;
  gaveUp_ = false;
  answered_ = false;
  uint64_t progressAt = posix::MonotonicMs();
  while (sent < out_.size() && IsOpen()) {
    Pump();
    if (hungUp_ || rx_.XoffReceived()) break;
    int left = BudgetLeft(progressAt);
    if (left <= 0) {
      gaveUp_ = true;
      break;
    }
    if (WriteSome(sent, left)) progressAt = posix::MonotonicMs();
  }
  // The caller's hold keeps the rest, in order, for the flush after its release.
  if (rx_.XoffReceived() && !hungUp_) {
    out_.erase(0, sent);
  } else {
    out_.clear();
    answered_ = false;
  }
}

// Once the door is to end, a line that takes nothing has the short grace
// in all since it last took something, not the grace for each wait.
int PosixLine::BudgetLeft(uint64_t progressAt) const {
  const int budget = posix::StopSignalled() ? kStopGraceMs : kSendBudgetMs;
  uint64_t waited = std::min<uint64_t>(posix::MonotonicMs() - progressAt, static_cast<uint64_t>(budget));
  return budget - static_cast<int>(waited);
}

// One write of what is left after the first `sent` bytes, or a wait of at
// most ms for the line to take more; true when bytes went out.
bool PosixLine::WriteSome(size_t& sent, int ms) {
  if (outBlocks_ && !WaitWritable(ms)) return false;
  size_t left = out_.size() - sent;
  size_t size = outBlocks_ ? std::min<size_t>(left, PIPE_BUF) : left;
  ssize_t n = WriteTo(outFd_, out_.data() + sent, size);
  if (n > 0) {
    sent += static_cast<size_t>(n);
    return true;
  }
  if (n < 0 && errno == EAGAIN) {
    WaitWritable(ms);
  } else if (!(n < 0 && errno == EINTR)) {
    LoseCarrier();  // EPIPE, EIO: nobody reads at the other end
  }
  return false;
}

// Waits until the output descriptor takes more or the caller sends
// something (an XOFF must be seen before the next write).
bool PosixLine::WaitWritable(int ms) {
  std::array<pollfd, 2> fds{{{outFd_, POLLOUT, 0}, {inFd_, POLLIN, 0}}};
  if (poll(fds.data(), fds.size(), ms) <= 0) return false;
  return fds[0].revents != 0;
}

}  // namespace door
