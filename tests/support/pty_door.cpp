#include "support/pty_door.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/exec_program.h"
#include "support/screen_wait.h"

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kColumns = 80;

// The sysop's console takes UTF-8; the caller's terminal, code page 437.
TerminalOptions ScreenOf(PtyScreen screen) {
  return {.Rows = kRows, .Columns = kColumns, .Bytes = screen == PtyScreen::kCaller ? Charset::kCp437 : Charset::kUtf8};
}

}  // namespace

PtyDoor::PtyDoor(const std::filesystem::path& dir, std::vector<std::string> args, PtyScreen screen, std::string program)
    : PtyDoor(dir, program, std::move(args), screen) {}

PtyDoor::PtyDoor(const std::filesystem::path& dir, const std::string& program, std::vector<std::string> args,
                 PtyScreen screen)
    : terminal_(ScreenOf(screen)) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    setenv("TERM", "xterm", 1);
    ExecProgram(dir, program, std::move(args));
  }
}

PtyDoor::~PtyDoor() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyDoor::CloseTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  closed_ = true;
}

void PtyDoor::Type(const std::string& keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
}

int PtyDoor::WaitForAny(const std::vector<std::string>& texts, int ms) {
  return WaitForAnyShown(
      texts, ms, [&] { return ScreenText(); },
      [&](int wait) {
        if (closed_) return false;
        Pump(wait);
        return true;
      });
}

bool PtyDoor::WaitForOutput(const std::string& text, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (ScreenText().find(text) != std::string::npos || raw_.find(text) != std::string::npos) return true;
    if (closed_ || Clock::now() >= until) return false;
    Pump(50);
  }
}

bool PtyDoor::WaitForWritten(const std::string& text, size_t from, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (from <= raw_.size() && raw_.find(text, from) != std::string::npos) return true;
    if (closed_ || Clock::now() >= until) return false;
    Pump(50);
  }
}

void PtyDoor::Pump(int ms) {
  if (closed_) return;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) {
    closed_ = true;  // the last one holding the other side is gone (EIO)
    return;
  }
  raw_.append(buf, static_cast<size_t>(n));
  terminal_.Receive(std::string_view(buf, static_cast<size_t>(n)));
}

std::string PtyDoor::Row(int row) {
  std::string text;
  for (char32_t c : terminal_.Glyphs(row, 1, kColumns)) text += c < 128 ? static_cast<char>(c) : '#';
  return text;
}

std::string PtyDoor::ScreenText() {
  std::string all;
  for (int row = 1; row <= kRows; ++row) all += Row(row) + "\n";
  return all;
}

int PtyDoor::Wait(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      Pump(0);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (closed_) {
      poll(nullptr, 0, 10);  // nothing more to read: only the exit to wait for
    } else {
      Pump(50);
    }
  }
  return -1;
}

termios PtyDoor::Modes() {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

}  // namespace support
