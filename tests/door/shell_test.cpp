#include "door/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/chat.h"
#include "door/door_input.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "screen_test_support.h"

namespace door {
namespace {

namespace fs = std::filesystem;

class ShellTest : public ScreenTest {
 protected:
  ShellTest() : home_(fs::current_path()) {}
  ~ShellTest() override { fs::current_path(home_); }

  // The screen the caller was looking at, the cursor left at column 12 of
  // row 7 in light magenta on blue.
  void PaintTheGame() {
    DoorSetColor(14, 1);
    DoorGotoXY(3, 2);
    DoorWrite("Round 3 of 10");
    DoorSetColor(10, 0);
    DoorGotoXY(60, 23);
    DoorWrite("the last row of all");  // runs into columns 79-80
    DoorSetColor(13, 1);
    DoorGotoXY(12, 7);
    before = host.Screen();
    TakeSent();
  }

  fs::path home_;
  TextScreen before;
};

TEST_F(ShellTest, TheCallerIsToldAndWaitsWhileTheSysopSeesTheShellNotice) {
  CallerAt(2400);
  DrawStatusLine(true);
  PaintTheGame();
  DosShell();

  EXPECT_EQ(host.ShellRuns(), 1);
  EXPECT_EQ(host.SentAtShell,
            "\x1b[0;1;33;40m"
            "\x1b[0;37;40m\r\n\x1b[0;1;33;40m"
            "Your sysop has dropped to DOS....."
            "\x1b[0;37;40m\r\n\x1b[0;1;33;40m");
  const TextScreen& shell = host.AtShell;
  EXPECT_EQ(RowOf(shell, 1), "Type EXIT to return to the door.....");
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(RowOf(shell, row), "") << row;
  EXPECT_EQ(shell.At(1, 1).Attr, 0x07);
  EXPECT_EQ(shell.CursorY(), 2);
  EXPECT_EQ(shell.CursorX(), 1);
  EXPECT_EQ(shell.RowText(24), before.RowText(24));  // the status line stays
}

TEST_F(ShellTest, BothScreensComeBackAfterwards) {
  CallerAt(2400);
  PaintTheGame();
  DosShell();

  for (int row = 1; row <= 23; ++row) {
    int columns = row == 23 ? 78 : 80;
    for (int column = 1; column <= columns; ++column) {
      ASSERT_EQ(host.Screen().At(column, row), before.At(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(host.Screen().CursorX(), 12);
  EXPECT_EQ(host.Screen().CursorY(), 7);
  EXPECT_EQ(host.Screen().Attr(), 0x1D);

  std::string after = host.Sim().Sent().substr(host.SentAtShell.size());
  EXPECT_TRUE(after.starts_with("\x1b[0;1;35;44m\x1b[2J\x1b[H"));
  EXPECT_TRUE(after.ends_with("\x1b[0;1;35;44m \x08\x1b[7;12H"));
  support::CallerTerminal caller(BoardTerminal());
  caller.Receive(host.Sim().Sent());
  for (int row = 1; row <= 23; ++row) {
    int columns = row == 23 ? 78 : 80;
    std::string local = RowOf(before, row);
    EXPECT_EQ(caller.Row(row).substr(0, Cp437ToUtf8(local.substr(0, columns)).size()),
              Cp437ToUtf8(local.substr(0, columns)))
        << row;
    for (int column = 1; column <= columns; ++column) {
      if (before.At(column, row).Char == ' ') continue;
      EXPECT_EQ(caller.Attr(column, row), before.At(column, row).Attr) << column << "," << row;
    }
  }
  EXPECT_EQ(caller.CursorColumn(), 12);
  EXPECT_EQ(caller.CursorRow(), 7);
}

TEST_F(ShellTest, ACallerWithoutAnsiGetsAFormFeedAndThePlainCharacters) {
  DoorSession.AnsiEnabled = false;
  CallerAt(2400);
  DoorWrite("Your dice: 3 5 6\r\nPress or stop?");
  before = host.Screen();
  TakeSent();
  DosShell();
  std::string replay;
  for (int row = 1; row <= 22; ++row) replay += before.RowText(row);
  replay += before.RowText(23).substr(0, 78);
  EXPECT_EQ(TakeSent(), "\r\nYour sysop has dropped to DOS.....\r\n\x0c" + replay + " \x08");
}

TEST_F(ShellTest, KeysTheCallerTypedMeanwhileAreReadAfterwardsInOrder) {
  CallerAt(2400);
  PaintTheGame();
  host.DuringShell = [this] { host.Sim().QueueBytes("ps\rq", host.MonotonicMs()); };
  host.QueueExtendedKey(kScanAltD);
  EXPECT_EQ(DoorReadKey(), 'p');
  EXPECT_EQ(DoorReadKey(), 's');
  EXPECT_EQ(DoorReadKey(), '\r');
  EXPECT_EQ(DoorReadKey(), 'q');
  EXPECT_EQ(host.ShellRuns(), 1);
}

TEST_F(ShellTest, TheDoorGoesBackToItsDirectory) {
  CallerAt(2400);
  fs::path start = fs::current_path();
  host.DuringShell = [] { fs::current_path(fs::temp_directory_path()); };
  DosShell();
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(ShellTest, ADirectoryThatIsGoneEndsTheProgramWithARunTimeError) {
  CallerAt(2400);
  fs::path gone = fs::temp_directory_path() /
                  ("zembrit-shell-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(gone);
  fs::current_path(gone);
  host.DuringShell = [&gone] {
    fs::current_path(fs::temp_directory_path());
    fs::remove(gone);
  };
  EXPECT_THROW(DosShell(), RunTimeError);
}

TEST_F(ShellTest, AShellInsideChatPutsTheChatScreenBackAndChatItsOwn) {
  CallerAt(2400);
  PaintTheGame();
  host.QueueKeys("Hello", 100);
  host.QueueExtendedKey(kScanAltD, 200);
  host.QueueKeys("!", 300);
  host.QueueKeys("\x1b", 400);
  SysopChat();

  EXPECT_EQ(host.ShellRuns(), 1);
  EXPECT_EQ(RowOf(host.AtShell, 1), "Type EXIT to return to the door.....");
  EXPECT_EQ(RowOf(host.AtEscape, 1), "Hello!");  // typing went on where it was
  EXPECT_EQ(RowOf(host.AtEscape, 11).substr(32, 13), "[ Chat Mode ]");
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(host.Screen().RowText(row), before.RowText(row)) << row;
  EXPECT_EQ(host.Screen().CursorX(), 12);
  EXPECT_EQ(host.Screen().CursorY(), 7);
}

}  // namespace
}  // namespace door
