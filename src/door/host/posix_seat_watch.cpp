#include "door/host/posix_seat_watch.h"

#include <array>
#include <cerrno>
#include <optional>

#include <poll.h>
#include <unistd.h>

#include "door/host/host.h"
#include "door/host/key_decoder.h"
#include "door/host/posix_clock.h"
#include "door/host/posix_signals.h"
#include "door/host/posix_terminal.h"
#include "door/host/posix_terminal_view.h"
#include "door/host/seat_screen.h"

namespace door::posix {

namespace {

constexpr int kAnswerMs = 5000;
constexpr uint64_t kNoticeMs = 4000;
constexpr int kNoticeRow = 25;
constexpr uint8_t kStatusAttr = 0x70;
constexpr size_t kMaxFramesPerPass = 64;

// The notice as a status row: black on grey, from column 2.
SavedRect NoticeRow(std::string_view text) {
  SavedRect row{{1, kNoticeRow, TextScreen::kColumns, kNoticeRow}, {}};
  row.Cells.assign(TextScreen::kColumns, Cell{' ', kStatusAttr});
  for (size_t i = 0; i < text.size() && i + 1 < row.Cells.size(); ++i) {
    row.Cells[i + 1].Char = static_cast<uint8_t>(text[i]);
  }
  return row;
}

class SeatWatch {
 public:
  SeatWatch(SocketFd link, int node)
      : link_(std::move(link)), node_(node), terminal_(STDIN_FILENO, STDOUT_FILENO), view_(terminal_) {}

  WatchEnd Run() {
    if (!terminal_.IsTerminal()) return Failed("zembrit-sysop watch needs a terminal on standard input and output.");
    if (std::optional<WatchEnd> end = TakeSeat()) return *end;
    view_.Take();
    Draw();
    for (;;) {
      if (std::optional<WatchEnd> end = Pass()) return *end;
    }
  }

 private:
  std::string Node() const { return "node " + std::to_string(node_); }
  WatchEnd Failed(std::string message) const { return {WatchEnd::Outcome::kFailed, std::move(message)}; }
  WatchEnd Detached() const {
    return {WatchEnd::Outcome::kDetached, "Detached from " + Node() + "; the visit goes on."};
  }

  // The door answers the request with the first picture, or a refusal.
  std::optional<WatchEnd> TakeSeat() {
    if (SendFrame(link_.Get(), seat::FrameType::kWatch, seat::EncodeWatch()) != Sent::kSent) {
      return Failed("The door on " + Node() + " closed the connection.");
    }
    const uint64_t deadline = MonotonicMs() + kAnswerMs;
    for (;;) {
      seat::Frame frame;
      Heard heard = ReceiveFrame(link_.Get(), frame);
      if (heard == Heard::kFrame && frame.Type == seat::FrameType::kRefused) {
        return WatchEnd{WatchEnd::Outcome::kRefused, seat::RefusalText(frame.Payload)};
      }
      if (heard == Heard::kFrame) {
        if (frame.Type == seat::FrameType::kScreen && mirror_.Apply(frame.Payload)) return std::nullopt;
        return Failed("The door on " + Node() + " sent a frame the seat does not take.");
      }
      if (heard != Heard::kNothing) return Failed("The door on " + Node() + " closed the connection.");
      uint64_t now = MonotonicMs();
      if (signals_.StopRequested()) return Detached();
      if (now >= deadline) return Failed("The door on " + Node() + " did not answer.");
      std::array<pollfd, 2> fds{{{link_.Get(), POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}}};
      poll(fds.data(), fds.size(), static_cast<int>(deadline - now));
      signals_.Drain();
    }
  }

  // One wait: for the door, the sysop's terminal, a signal, or a key's or
  // the notice's time.
  std::optional<WatchEnd> Pass() {
    std::array<pollfd, 3> fds{{{signals_.WakeFd(), POLLIN, 0}, {link_.Get(), POLLIN, 0}, {-1, POLLIN, 0}}};
    if (terminalOpen_) fds[2].fd = STDIN_FILENO;
    poll(fds.data(), fds.size(), WakeInMs());
    if (fds[0].revents != 0) signals_.Drain();
    if (signals_.StopRequested()) return Detached();
    if (fds[1].revents != 0) {
      if (std::optional<WatchEnd> end = HearDoor()) return end;
    }
    if (fds[2].revents != 0) ReadTerminal();
    if (!terminalOpen_) return Detached();
    decoder_.Expire(MonotonicMs());
    if (std::optional<WatchEnd> end = TakeKeys()) return end;
    Draw();
    return std::nullopt;
  }

  int WakeInMs() const {
    std::optional<uint64_t> wake = decoder_.Deadline();
    if (noticeUntil_ != 0 && (!wake || noticeUntil_ < *wake)) wake = noticeUntil_;
    if (!wake) return -1;
    uint64_t now = MonotonicMs();
    return *wake <= now ? 0 : static_cast<int>(*wake - now);
  }

  std::optional<WatchEnd> HearDoor() {
    for (size_t i = 0; i < kMaxFramesPerPass; ++i) {
      seat::Frame frame;
      Heard heard = ReceiveFrame(link_.Get(), frame);
      if (heard == Heard::kNothing) return std::nullopt;
      if (heard == Heard::kGone) return WatchEnd{WatchEnd::Outcome::kVisitEnded, "The visit on " + Node() + " ended."};
      if (heard == Heard::kMalformed || frame.Type != seat::FrameType::kScreen || !mirror_.Apply(frame.Payload)) {
        return Failed("The door on " + Node() + " sent a frame the seat does not take; detached.");
      }
    }
    return std::nullopt;
  }

  void ReadTerminal() {
    if (!ReadKeys(STDIN_FILENO, decoder_)) terminalOpen_ = false;
  }

  // The decoded keys go to the door, but for the two that are the seat's
  // own: Ctrl-] and Alt+D.
  std::optional<WatchEnd> TakeKeys() {
    std::string keys;
    std::optional<WatchEnd> end;
    while (decoder_.KeyReady() && !end) {
      uint8_t key = decoder_.ReadKey();
      if (key == kDetachKey) {
        end = Detached();
      } else if (key != 0) {
        keys.push_back(static_cast<char>(key));
      } else if (uint8_t scan = decoder_.ReadKey(); scan == kScanAltD) {
        noticeUntil_ = MonotonicMs() + kNoticeMs;
      } else {
        keys += {'\0', static_cast<char>(scan)};
      }
    }
    SendKeys(keys);
    return end;
  }

  // In frames of whole keys; keys the door has no room for are lost, as
  // a full keyboard buffer loses them.
  void SendKeys(std::string_view keys) {
    std::string frame;
    for (size_t i = 0; i < keys.size(); i += KeyWidth(keys[i])) {
      std::string_view key = keys.substr(i, KeyWidth(keys[i]));
      if (frame.size() + key.size() > seat::kMaxKeysPerFrame) {
        SendFrame(link_.Get(), seat::FrameType::kKeys, frame);
        frame.clear();
      }
      frame += key;
    }
    if (!frame.empty()) SendFrame(link_.Get(), seat::FrameType::kKeys, frame);
  }
  static size_t KeyWidth(char first) { return first == '\0' ? 2 : 1; }

  void Draw() {
    if (noticeUntil_ != 0 && MonotonicMs() >= noticeUntil_) noticeUntil_ = 0;
    if (noticeUntil_ == 0) {
      view_.Show(mirror_.Screen(), signals_);
      return;
    }
    TextScreen shown = mirror_.Screen();
    shown.Restore(NoticeRow(kShellRefusedNotice));
    view_.Show(shown, signals_);
  }

  SocketFd link_;
  int node_;
  // Watched from before the terminal is taken until after it is handed
  // back, so a crash in between hands it back.
  SignalWatch signals_;
  Terminal terminal_;
  TerminalView view_;
  KeyDecoder decoder_;
  seat::ScreenMirror mirror_;
  uint64_t noticeUntil_ = 0;
  bool terminalOpen_ = true;
};

}  // namespace

WatchEnd WatchSeat(SocketFd link, int node) { return SeatWatch(std::move(link), node).Run(); }

}  // namespace door::posix
