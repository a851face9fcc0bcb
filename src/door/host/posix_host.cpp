#include "door/host/posix_host.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <ctime>

#include <poll.h>
#include <unistd.h>

#include "door/host/cp437.h"
#include "door/host/null_line.h"
#include "door/host/posix_clock.h"
#include "door/host/posix_lines.h"
#include "door/host/posix_seat.h"
#include "door/host/posix_shell.h"
#include "door/host/posix_signals.h"
#include "door/host/posix_terminal.h"

namespace door {

namespace {

constexpr size_t kMaxConsoleLine = 1024;  // bytes kept of one typed line
constexpr size_t kMaxDeferredConsole = 64 * 1024;
// A door asked to end cuts its pauses to this, rather than skipping them:
// it still ends at once, and a wait that pauses in a loop (for another
// node's lock, which the exit handler's writes need) sleeps, never spins.
constexpr uint64_t kEndingPauseMs = 50;

// The door's window from its top down to the cursor, as plain text: what a
// command processor started from the door finds above its first prompt.
std::string TextAboveCursor(const TextScreen& screen) {
  std::string text;
  int top = screen.Window().Top;
  for (int row = top; row <= screen.AbsoluteY(); ++row) {
    std::string line = row < screen.AbsoluteY()
                           ? screen.RowText(row)
                           : screen.RowText(row).substr(0, static_cast<size_t>(screen.AbsoluteX() - 1));
    line.erase(line.find_last_not_of(' ') + 1);
    text += Cp437ToUtf8(line);
    if (row < screen.AbsoluteY()) text += "\r\n";
  }
  return text;
}

}  // namespace

PosixHost::PosixHost(int keyboardFd, int screenFd, int consoleFd, ConsoleReader reader)
    : terminal_(std::make_unique<posix::Terminal>(keyboardFd, screenFd)),
      view_(*terminal_),
      signals_(std::make_unique<posix::SignalWatch>()),
      line_(std::make_unique<NullLine>()),
      keyboardFd_(keyboardFd),
      screenFd_(screenFd),
      consoleFd_(consoleFd),
      consoleReader_(reader),
      keyboardOpen_(terminal_->IsTerminal()) {}

PosixHost::~PosixHost() {
  line_->Close();  // flushed and closed while a write to a caller gone is still no SIGPIPE
  view_.Flush();
  seat_.reset();
  int consoleFd = ConsoleFd();
  terminal_.reset();  // the terminal as it was found
  if (!deferredConsole_.empty()) posix::WriteAllTo(consoleFd, deferredConsole_);
  signals_.reset();
}

bool PosixHost::Headless() const { return !terminal_->IsTerminal(); }

bool PosixHost::ScreenShown() const { return screenBegun_ && !Headless() && !terminal_->Lost(); }

int PosixHost::ConsoleFd() const { return Headless() ? consoleFd_ : screenFd_; }

void PosixHost::SetCallerLine(std::unique_ptr<Line> line) { line_ = std::move(line); }

void PosixHost::OfferSeat(int node, std::function<NodeStatus()> status) {
  if (!Headless() || seat_) return;
  seat_ = posix::Seat::Offer(node, screen_, std::move(status));
}

bool PosixHost::OpenCallerLine(const std::string& device, int port) {
  if (device == "STDIO" && !Headless()) {
    errno = EBUSY;  // standard I/O is the sysop's terminal
    return false;
  }
  return PutLine(OpenPosixLine(device, port));
}

bool PosixHost::OpenCallerSocket(int handle) { return PutLine(OpenPosixSocket(handle)); }

// The line opened in place of the one there; false (errno kept) for none.
bool PosixHost::PutLine(std::unique_ptr<Line> line) {
  if (!line) return false;
  line_->Close();
  SetCallerLine(std::move(line));
  return true;
}

// ---- clock ----

ClockTime PosixHost::Now() { return posix::LocalTimeNow(); }

uint64_t PosixHost::MonotonicMs() { return posix::MonotonicMs(); }

int PosixHost::UntilMs(uint64_t deadline) {
  uint64_t now = MonotonicMs();
  if (deadline <= now) return 0;
  return static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX));
}

// ---- waits ----

void PosixHost::Delay(int ms) {
  line_->Flush();
  Present();
  uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(std::max(ms, 0));
  auto cutWhenEnding = [&] {
    if (StopRequested()) deadline = std::min(deadline, MonotonicMs() + kEndingPauseMs);
  };
  cutWhenEnding();
  while (MonotonicMs() < deadline) {
    Poll(UntilMs(deadline), Watch::kSignals);
    cutWhenEnding();
  }
}

void PosixHost::WaitForInput(int ms) {
  // The line gives up its descriptor when it hangs up (in the flush too):
  // that ends the wait, so the door sees the carrier gone at once.
  int lineFd = line_->PollFd();
  line_->Flush();
  Present();
  uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    if (InputReady() || StopRequested() || line_->PollFd() != lineFd) return;
    if (MonotonicMs() >= deadline) return;
    uint64_t wake = deadline;
    if (std::optional<uint64_t> escape = decoder_.Deadline()) wake = std::min(wake, *escape);
    Poll(UntilMs(wake), Watch::kInput);
    line_->Flush();  // what the caller's hold kept goes out as the XON comes
  }
}

// The local keyboard's keys: the terminal's, or on a headless host those
// of the sysop at the seat.
bool PosixHost::LocalKeyReady() const { return decoder_.KeyReady() || (seat_ && seat_->KeyReady()); }

bool PosixHost::InputReady() { return LocalKeyReady() || line_->ByteWaiting(); }

bool PosixHost::StopRequested() { return signals_->StopRequested(); }

// One wait in poll(): the self-pipe and the seat always (a signal ends it
// at once; a watcher is served in every wait), the keyboard and the line
// when the wait is for input. What arrived is taken in before it returns.
void PosixHost::Poll(int timeoutMs, Watch watch) {
  std::array<pollfd, 3 + posix::Seat::kMaxPollFds> fds{};
  nfds_t count = 0;
  fds[count++] = {signals_->WakeFd(), POLLIN, 0};
  int keyboardAt = -1;
  if (watch != Watch::kSignals && keyboardOpen_) {
    keyboardAt = static_cast<int>(count);
    fds[count++] = {keyboardFd_, POLLIN, 0};
  }
  if (watch == Watch::kInput && line_->PollFd() >= 0) fds[count++] = {line_->PollFd(), POLLIN, 0};
  const size_t seatAt = count;
  if (seat_) count += seat_->PollFds(&fds[seatAt]);

  if (poll(fds.data(), count, timeoutMs) > 0) {
    if (fds[0].revents != 0) {
      signals_->Drain();
      Present();  // a size change or a continue redraws at once
    }
    if (keyboardAt >= 0 && fds[static_cast<size_t>(keyboardAt)].revents != 0) ReadKeyboard();
    if (seat_) seat_->Handle(&fds[seatAt], count - seatAt);
  }
  decoder_.Expire(MonotonicMs());
}

// ---- keyboard ----

void PosixHost::ReadKeyboard() {
  if (!posix::ReadKeys(keyboardFd_, decoder_)) keyboardOpen_ = false;
}

bool PosixHost::KeyWaiting() {
  if (!LocalKeyReady() && (keyboardOpen_ || (seat_ && seat_->Watched()))) Poll(0, Watch::kKeyboard);
  return LocalKeyReady();
}

// A seat is offered only by a host without a terminal, so the keys of one
// never come between the halves of the other's extended key.
uint8_t PosixHost::ReadKey() {
  while (!LocalKeyReady() && keyboardOpen_ && !StopRequested()) {
    Present();
    std::optional<uint64_t> escape = decoder_.Deadline();
    Poll(escape ? UntilMs(*escape) : -1, Watch::kKeyboard);
  }
  if (decoder_.KeyReady() || !seat_) return decoder_.ReadKey();
  return seat_->ReadKey();
}

// ---- screen ----

void PosixHost::BeginScreen() {
  screenBegun_ = true;
  if (Headless()) return;
  view_.Take();
}

void PosixHost::Present() {
  if (seat_) seat_->Present();
  if (!ScreenShown()) return;
  view_.Show(screen_, *signals_);
}

// ---- console ----

void PosixHost::WriteConsole(std::string_view utf8) {
  const std::string text = consoleReader_ == ConsoleReader::kCaller ? ConsoleTextToCp437(utf8) : std::string(utf8);
  if (ScreenShown()) {
    // The alternate screen would swallow it: show it once the terminal is back.
    size_t room = kMaxDeferredConsole - std::min(kMaxDeferredConsole, deferredConsole_.size());
    deferredConsole_.append(std::string_view(text).substr(0, room));
    return;
  }
  posix::WriteAllTo(ConsoleFd(), text);
}

namespace {

// Ctrl-H and DEL rub out what was typed last, whichever of them the sysop's
// terminal sends for its erase key (a terminal in line mode rubs out only
// its own): one character, which in UTF-8 may be several bytes.
void EraseLastCharacter(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
  if (!line.empty()) line.pop_back();
}

}  // namespace

std::optional<std::string> PosixHost::ReadConsoleLine() {
  if (ScreenShown()) return std::nullopt;  // the terminal is raw: no line editing
  std::string line;
  bool any = false;
  for (;;) {
    if (StopRequested()) return std::nullopt;
    char c = 0;
    ssize_t n = read(keyboardFd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, or a keyboard that is gone
    any = true;
    if (c == '\n') break;
    if (c == '\b' || c == '\x7f') {
      EraseLastCharacter(line);
      continue;
    }
    if (line.size() < kMaxConsoleLine) line.push_back(c);
  }
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Utf8ToCp437(line);
}

// ---- process ----

void PosixHost::RunShell() {
  if (Headless()) return;
  line_->Flush();
  Present();
  bool wasShown = terminal_->InScreen();
  terminal_->LeaveScreen();
  if (wasShown) posix::WriteAllTo(screenFd_, TextAboveCursor(screen_));
  signals_->IgnoreInterrupts();
  posix::RunAndWait(posix::CommandProcessor(), keyboardFd_, *signals_);
  signals_->ListenToInterrupts();
  if (screenBegun_) view_.Take();
}

}  // namespace door
