// Helpers for the tests of the screens that interrupt a visit (chat, the
// shell, snapshots): a simulated host that shows what the screens looked like
// at a chosen moment, and the caller's terminal as a real emulator sees it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "door/chat.h"
#include "door/door_session.h"
#include "door/host/cp437.h"
#include "door/host/text_screen.h"
#include "door/status_line.h"
#include "support/caller_terminal.h"
#include "support/door_fixture.h"
#include "support/sim_host.h"
#include "support/trimmed.h"

namespace door {

// A SimHost that keeps the local screen and the caller's stream as they
// were when the sysop's ESC was read (before anything is done about it) and
// when the command processor was started, and runs a test's actions at
// those moments.
class CaptureHost : public SimHost {
 public:
  uint8_t ReadKey() override {
    uint8_t key = SimHost::ReadKey();
    if (key == 27) {
      AtEscape = Screen();
      SentAtEscape = Sim().Sent();
      InChatAtEscape = Chat.InChat;
    }
    if (OnKey) OnKey(key);
    return key;
  }
  void RunShell() override {
    AtShell = Screen();
    SentAtShell = Sim().Sent();
    if (DuringShell) DuringShell();
    SimHost::RunShell();
  }

  TextScreen AtEscape;
  std::string SentAtEscape;
  bool InChatAtEscape = false;
  TextScreen AtShell;
  std::string SentAtShell;
  std::function<void(uint8_t)> OnKey;
  std::function<void()> DuringShell;
};

// The door on a CaptureHost, laid out as start-up leaves it.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    UseHost(host);
    ResetAllDoorState();
    host.Screen().SetWindow({1, 1, 80, 23});
    StartTheClock();
  }
  ~ScreenTest() override { ResetAllDoorState(); }

  void CallerAt(int32_t baud);
  std::string TakeSent() {
    std::string sent = host.Sim().Sent();
    host.Sim().ClearSent();
    return sent;
  }

  CaptureHost host;
};

using support::Trimmed;

inline std::string RowOf(const TextScreen& screen, int row) { return Trimmed(screen.RowText(row)); }

// The caller's terminal: a board's, 25 rows of 80 columns unless told,
// taking code page 437 (form feed clears and homes; other bytes below 32
// but BEL, BS, LF, CR and ESC are glyphs).
inline support::TerminalOptions BoardTerminal(int columns = TextScreen::kColumns) {
  return {.Rows = TextScreen::kRows, .Columns = columns, .FormFeedClears = true};
}

inline void ScreenTest::CallerAt(int32_t baud) {
  DoorSession.BaudRate = baud;
  DoorSession.ComPort = 1;
  host.Sim().Open(1);
}

}  // namespace door
