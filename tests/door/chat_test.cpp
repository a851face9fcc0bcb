#include "door/chat.h"

#include <gtest/gtest.h>

#include <string>

#include "door/ansi_probe.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "door/status_line.h"
#include "door/wait_checks.h"
#include "screen_test_support.h"

namespace door {
namespace {

const std::string kDivider = std::string(32, '\xcd') + "[ Chat Mode ]" + std::string(35, '\xcd');
const std::string kSplitScreen = "\x1b[2J\x1b[H\x1b[11;1H\x1b[0;1;33;40m" + std::string(80, '\xcd') +
                                 "\x1b[11;33H[\x1b[0;1;32;40m Chat Mode \x1b[0;1;33;40m]\x1b[1;1H\x1b[0;1;37;40m";
const std::string kToSysop = "\x1b[0;1;37;40m";   // white
const std::string kToCaller = "\x1b[0;1;36;40m";  // light cyan

class ChatTest : public ScreenTest {
 protected:
  // The screen the caller was looking at: a title in yellow on blue, the
  // cursor left at column 20 of row 7 in light magenta.
  void PaintTheGame() {
    DoorSetColor(14, 1);
    DoorGotoXY(3, 2);
    DoorWrite("Round 3 of 10");
    DoorSetColor(7, 0);
    DoorGotoXY(1, 23);
    DoorWrite("bottom row");
    DoorSetColor(13, 0);
    DoorGotoXY(20, 7);
    before = host.Screen();
    TakeSent();
  }

  // Both screens show the game again, and the cursor and colour are back;
  // also on a caller's terminal of 132 columns, which does not wrap at 80.
  void ExpectTheGameBack(const std::string& sentAfterEscape) {
    for (int row = 1; row <= 23; ++row) {
      int columns = row == 23 ? 78 : 80;
      for (int column = 1; column <= columns; ++column) {
        ASSERT_EQ(host.Screen().At(column, row), before.At(column, row)) << column << "," << row;
      }
    }
    EXPECT_EQ(host.Screen().CursorX(), 20);
    EXPECT_EQ(host.Screen().CursorY(), 7);
    EXPECT_EQ(host.Screen().Attr(), 0x0D);
    for (int width : {80, 132}) {
      SCOPED_TRACE(width);
      support::CallerTerminal caller(BoardTerminal(width));
      caller.Receive(sentAfterEscape);
      for (int row = 1; row <= 23; ++row) {
        int columns = row == 23 ? 78 : 80;
        for (int column = 1; column <= columns; ++column) {
          if (before.At(column, row).Char == ' ') continue;
          ASSERT_EQ(caller.Attr(column, row), before.At(column, row).Attr) << column << "," << row;
        }
        EXPECT_EQ(caller.Row(row), Cp437ToUtf8(RowOf(before, row))) << row;
      }
      EXPECT_EQ(caller.CursorColumn(), 20);
      EXPECT_EQ(caller.CursorRow(), 7);
    }
  }

  // The caller's screen, fed everything up to the sysop's ESC, shows what
  // the local screen showed then.
  void ExpectTheCallerSeesTheChat() {
    support::CallerTerminal caller(BoardTerminal());
    caller.Receive(host.SentAtEscape);
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(caller.Row(row), Cp437ToUtf8(RowOf(host.AtEscape, row))) << row;
      for (int column = 1; column <= 80; ++column) {
        if (host.AtEscape.At(column, row).Char == ' ') continue;
        EXPECT_EQ(caller.Attr(column, row), host.AtEscape.At(column, row).Attr) << column << "," << row;
      }
    }
  }

  TextScreen before;
};

TEST_F(ChatTest, TheSplitScreenGivesEachSideItsHalfAndPutsTheGameBack) {
  CallerAt(2400);
  PaintTheGame();
  host.QueueKeys("Hello", 100);
  host.Sim().QueueBytes("Hi there", 200);
  host.QueueKeys("\x1b", 300);
  SysopChat();

  EXPECT_TRUE(host.InChatAtEscape);
  EXPECT_FALSE(Chat.InChat);
  EXPECT_EQ(host.SentAtEscape, kSplitScreen + kToSysop + "\x1b[1;1HHello" + kToCaller + "\x1b[12;1HHi there");
  const TextScreen& chat = host.AtEscape;
  EXPECT_EQ(RowOf(chat, 1), "Hello");
  EXPECT_EQ(RowOf(chat, 11), kDivider);
  EXPECT_EQ(RowOf(chat, 12), "Hi there");
  for (int row : {2, 10, 13, 21, 22, 23}) EXPECT_EQ(RowOf(chat, row), "") << row;
  EXPECT_EQ(chat.At(1, 1).Attr, 0x0F);
  EXPECT_EQ(chat.At(1, 12).Attr, 0x0B);
  EXPECT_EQ(chat.At(1, 11).Attr, 0x0E);
  EXPECT_EQ(chat.At(33, 11).Attr, 0x0E);
  EXPECT_EQ(chat.At(34, 11).Attr, 0x0A);
  EXPECT_EQ(chat.At(44, 11).Attr, 0x0A);
  EXPECT_EQ(chat.At(45, 11).Attr, 0x0E);
  EXPECT_EQ(chat.At(80, 11).Attr, 0x0E);
  ExpectTheCallerSeesTheChat();

  std::string after = host.Sim().Sent().substr(host.SentAtEscape.size());
  EXPECT_TRUE(after.starts_with(kToSysop + "\x1b[1;6H\x1b[0;1;35;40m\x1b[2J\x1b[H"));
  EXPECT_TRUE(after.ends_with("\x1b[0;1;35;40m \x08\x1b[7;20H"));
  ExpectTheGameBack(host.Sim().Sent());
}

TEST_F(ChatTest, WordsWrapAtTheRightMarginOfTheCallersHalf) {
  struct Case {
    const char* Name;
    std::string Row;   // typed up to the margin
    std::string Then;  // typed after it
    std::string Row12;
    std::string Row13;
    std::string Tail;  // what the caller receives after the row
  };
  const std::string a71(71, 'a');
  const Case cases[] = {
      {"a word across column 80 moves to the next row", a71 + " partial", "X", a71, "partialX",
       std::string("\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08") + "\x1b[13;1HpartialX"},
      {"a blank in column 79 starts a new row", std::string(78, 'b'), " Y", std::string(78, 'b'), "Y", "\x1b[13;1HY"},
      {"a row without a blank wraps the key alone", std::string(79, 'c'), "Z", std::string(79, 'c'), "Z",
       "\x1b[0;37;40m\r\n" + kToCaller + "\x1b[13;1HZ"},
      {"a blank in column 80 carries nothing", a71 + " partial", " W", a71 + " partial", "W", "\x1b[13;1HW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CaptureHost fresh;
    UseHost(fresh);
    DoorSession.BaudRate = 2400;
    fresh.Sim().QueueBytes(c.Row + c.Then, 100);
    fresh.QueueKeys("\x1b", 1000);
    SysopChat();
    EXPECT_EQ(RowOf(fresh.AtEscape, 12), c.Row12);
    EXPECT_EQ(RowOf(fresh.AtEscape, 13), c.Row13);
    EXPECT_EQ(fresh.AtEscape.CursorY(), 13);
    EXPECT_EQ(fresh.AtEscape.CursorX(), static_cast<int>(c.Row13.size()) + 1);
    EXPECT_EQ(fresh.SentAtEscape, kSplitScreen + kToCaller + "\x1b[12;1H" + c.Row + c.Tail);
    UseHost(host);
  }
}

// What would move a cursor by itself, or leave it standing, is not typed in
// a half, so each half's text stays in its own rows on both screens and its
// column where both cursors are; a TAB is a blank.
TEST_F(ChatTest, EachHalfKeepsItsTextInsideItself) {
  struct Case {
    const char* Name;
    bool FromSysop;
    std::string Typed;
    int Row;
    std::string Shown;
  };
  const Case cases[] = {
      {"the caller's line feeds", false, std::string(12, '\n') + "x", 12, "x"},
      {"the caller's tabs at the foot of the half", false, std::string(9, '\r') + std::string(40, '\t') + "y", 21,
       std::string(40, ' ') + "y"},
      {"the caller's NUL, BEL, VT and DEL", false,
       std::string("a\0\x07\x0b\x7f"
                   "b",
                   6),
       12, "ab"},
      {"the sysop's line feeds", true, std::string(11, '\n') + "s", 1, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CaptureHost fresh;
    UseHost(fresh);
    DoorSession.BaudRate = 2400;
    if (c.FromSysop) {
      fresh.QueueKeys(c.Typed, 100);
    } else {
      fresh.Sim().QueueBytes(c.Typed, 100);
    }
    fresh.QueueKeys("\x1b", 1000);
    SysopChat();
    EXPECT_EQ(RowOf(fresh.AtEscape, 11), kDivider);
    EXPECT_EQ(RowOf(fresh.AtEscape, c.Row), c.Shown);
    EXPECT_EQ(fresh.AtEscape.CursorY(), c.Row);
    EXPECT_EQ(fresh.AtEscape.CursorX(), static_cast<int>(c.Shown.size()) + 1);
    support::CallerTerminal caller(BoardTerminal());
    caller.Receive(fresh.SentAtEscape);
    EXPECT_EQ(caller.Row(11), Cp437ToUtf8(kDivider));
    EXPECT_EQ(caller.Row(c.Row), c.Shown);
    EXPECT_EQ(caller.CursorRow(), c.Row);
    UseHost(host);
  }
}

TEST_F(ChatTest, AFullHalfKeepsItsLastFourRowsAtItsTop) {
  CallerAt(2400);
  std::string sysop;
  std::string caller;
  for (int line = 1; line <= 11; ++line) {
    sysop += "sysop line " + std::to_string(line) + (line < 11 ? "\r" : "");
    caller += "caller line " + std::to_string(line) + (line < 11 ? "\r" : "");
  }
  host.QueueKeys(sysop, 100);
  host.Sim().QueueBytes(caller, 200);
  host.QueueKeys("\x1b", 300);
  SysopChat();

  const TextScreen& chat = host.AtEscape;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(RowOf(chat, 1 + i), "sysop line " + std::to_string(7 + i));
    EXPECT_EQ(RowOf(chat, 12 + i), "caller line " + std::to_string(7 + i));
  }
  EXPECT_EQ(RowOf(chat, 5), "sysop line 11");
  EXPECT_EQ(RowOf(chat, 16), "caller line 11");
  for (int row : {6, 7, 8, 9, 10, 17, 18, 19, 20, 21}) EXPECT_EQ(RowOf(chat, row), "") << row;
  EXPECT_EQ(RowOf(chat, 11), kDivider);
  EXPECT_EQ(chat.At(1, 1).Attr, 0x0F);
  EXPECT_EQ(chat.At(1, 12).Attr, 0x0B);
  EXPECT_EQ(chat.CursorY(), 16);
  ExpectTheCallerSeesTheChat();
}

TEST_F(ChatTest, BackspaceStopsAtTheStartOfTheRow) {
  CallerAt(2400);
  host.QueueKeys(
      "ab\x08\x08\x08"
      "c",
      100);
  host.Sim().QueueBytes("\x08xy\x08", 200);
  host.QueueKeys("\x1b", 300);
  SysopChat();
  EXPECT_EQ(RowOf(host.AtEscape, 1), "c");
  EXPECT_EQ(RowOf(host.AtEscape, 12), "x");
  EXPECT_EQ(host.SentAtEscape, kSplitScreen + kToSysop +
                                   "\x1b[1;1Hab\x08 \x08\x08 \x08"
                                   "c" +
                                   kToCaller + "\x1b[12;1Hxy\x08 \x08");
}

TEST_F(ChatTest, FormFeedsTheCallersEscapeAndF10AreNotTyped) {
  CallerAt(2400);
  host.Sim().QueueBytes(
      "a\x1b\x0c"
      "b",
      100);
  host.QueueKeys("\x0c", 200);
  host.QueueExtendedKey(kScanF10, 200);
  host.QueueKeys("s", 200);
  host.QueueKeys("\x1b", 300);
  SysopChat();
  EXPECT_EQ(RowOf(host.AtEscape, 12), "ab");
  EXPECT_EQ(RowOf(host.AtEscape, 1), "s");
  EXPECT_EQ(RowOf(host.AtEscape, 11), kDivider);
  EXPECT_EQ(host.SentAtEscape, kSplitScreen + kToCaller + "\x1b[12;1Hab" + kToSysop + "\x1b[1;1Hs");
}

TEST_F(ChatTest, NeitherTheTimeLimitNorTheIdleLimitEndsAChat) {
  CallerAt(2400);
  DoorSession.TimeLimit = 1;
  host.QueueExtendedKey(kScanHome, 2 * 60 * 1000);  // a hot key while the time is up
  host.QueueKeys("\x1b", 10 * 60 * 1000);
  EXPECT_NO_THROW(SysopChat());
  EXPECT_TRUE(StatusLine.StatusHelpMode);
}

TEST_F(ChatTest, AfterAHotKeyTheCallersNextKeyStaysInTheCallersHalf) {
  CallerAt(2400);
  int16_t limit = DoorSession.TimeLimit;
  host.QueueExtendedKey(kScanF7, 100);
  host.Sim().QueueBytes("x", 200);
  host.QueueKeys("\x1b", 300);
  SysopChat();
  EXPECT_EQ(DoorSession.TimeLimit, limit + 5);
  EXPECT_EQ(RowOf(host.AtEscape, 12), "x");
  EXPECT_EQ(RowOf(host.AtEscape, 1), "");
}

TEST_F(ChatTest, AHangUpInTheSplitScreenIsNoticedAtTheNextKey) {
  CallerAt(2400);
  host.OnKey = [this](uint8_t key) {
    if (key == 'q') host.Sim().SetCarrier(false);
  };
  host.QueueKeys("qr", 100);
  EXPECT_THROW(SysopChat(), ProgramExit);
  EXPECT_TRUE(
      host.Sim().Sent().ends_with("Loss of Carrier Detected!  Returning to BBS!\x1b[0;37;40m\r\n"
                                  "\x1b[0;1;33;40m"));
}

// Nobody types, and the caller hangs up or the board tells the door to end:
// whichever wait of the chat the door is in lets the node go at once. Only
// the split screen, which needs ANSI anyway, says why.
TEST_F(ChatTest, EveryWaitOfAChatEndsOnAHangUpOrAStopRequest) {
  enum class Wait { kSplitScreen, kLineChat, kProbe };
  struct Case {
    const char* Name;
    Wait During;
    bool HangUp;  // else the stop request
    bool Message;
  };
  const Case cases[] = {
      {"hang-up in the split screen", Wait::kSplitScreen, true, true},
      {"stop request in the split screen", Wait::kSplitScreen, false, false},
      {"hang-up in the line chat", Wait::kLineChat, true, false},
      {"stop request in the line chat", Wait::kLineChat, false, false},
      {"hang-up during the probe", Wait::kProbe, true, false},
      {"stop request during the probe", Wait::kProbe, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CaptureHost fresh;
    UseHost(fresh);
    DoorSession.BaudRate = 2400;
    DoorSession.AnsiEnabled = c.During == Wait::kSplitScreen;
    fresh.SetTimeBudgetMs(60 * 60 * 1000);
    // The probe gives up on a silent terminal after about three seconds.
    const uint64_t due = c.During == Wait::kProbe ? 1000 : 60 * 1000;
    fresh.At(due, [&] { c.HangUp ? fresh.Sim().SetCarrier(false) : fresh.RequestStop(); });
    EXPECT_THROW(SysopChat(), ProgramExit);
    EXPECT_LT(fresh.MonotonicMs(), due + 1000);
    EXPECT_EQ(fresh.Sim().Sent().ends_with(std::string(kCarrierLostMessage) + "\x1b[0;37;40m\r\n\x1b[0;1;33;40m"),
              c.Message);
    UseHost(host);
  }
}

TEST_F(ChatTest, ATerminalThatAnswersTheProbeGetsTheSplitScreenAndKeepsAnsi) {
  CallerAt(2400);
  DoorSession.AnsiEnabled = false;
  host.Sim().QueueBytes("\x1b[7;20R", 100);
  host.QueueKeys("\x1b", 3000);
  SysopChat();
  EXPECT_EQ(host.SentAtEscape, std::string(kAnsiProbe) + kSplitScreen);
  EXPECT_TRUE(DoorSession.AnsiEnabled);
}

// ---- the line chat, for a caller without ANSI ----

class LineChatTest : public ChatTest {
 protected:
  // A silent terminal: the probe gives up after about three seconds.
  void CallerWithoutAnsi() {
    CallerAt(2400);
    DoorSession.AnsiEnabled = false;
  }
  static constexpr uint64_t kAfterProbe = 4000;
  const std::string kEntered = std::string(kAnsiProbe) + "\r\nChat mode entered..........\r\n\r\n";
};

TEST_F(LineChatTest, BothSidesTypeIntoOneRunningText) {
  CallerWithoutAnsi();
  DoorWrite("Your dice: 3 5 6");
  before = host.Screen();
  TakeSent();
  host.QueueKeys("Hi\r", kAfterProbe);
  host.Sim().QueueBytes("yo \x08!\r", kAfterProbe + 100);
  host.QueueKeys("\x1b", kAfterProbe + 200);
  uint64_t delays = host.Delays();
  SysopChat();

  EXPECT_EQ(host.SentAtEscape, kEntered + "Hi\r\n\r\nyo \x08!\r\n\r\n");
  EXPECT_EQ(RowOf(host.AtEscape, 1), "Your dice: 3");  // the probe's backspaces
  EXPECT_EQ(RowOf(host.AtEscape, 2), "Chat mode entered..........");
  EXPECT_EQ(RowOf(host.AtEscape, 4), "Hi");
  EXPECT_EQ(RowOf(host.AtEscape, 6), "yo!");
  EXPECT_FALSE(Chat.InChat);
  EXPECT_EQ(host.Delays(), delays + 1);  // the pause after "Chat mode ended"

  std::string replay;
  for (int row = 1; row <= 22; ++row) replay += before.RowText(row);
  replay += before.RowText(23).substr(0, 78);
  EXPECT_EQ(host.Sim().Sent().substr(host.SentAtEscape.size()),
            "\r\nChat mode ended..........\r\n\x0c" + replay + " \x08");
  EXPECT_EQ(RowOf(host.Screen(), 1), "Your dice: 3 5 6");
}

TEST_F(LineChatTest, AWordReachingColumn80MovesToTheNextRow) {
  struct Case {
    const char* Name;
    std::string Row;   // 79 characters
    std::string Then;  // the keys after it
    std::string First;
    std::string Second;
    std::string Tail;  // what the caller receives after the row
  };
  const std::string a71(71, 'a');
  const Case cases[] = {
      {"the partial word goes along", a71 + " partial", "X", a71, "partialX",
       std::string("\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08\x08 \x08") + " \r\npartialX"},
      {"no blank: the key lands in column 80", std::string(79, 'b'), "ZQ", std::string(79, 'b') + "Z", "Q", "ZQ"},
      {"a blank in column 1 does not count", " " + std::string(78, 'c'), "ZQ", " " + std::string(78, 'c') + "Z", "Q",
       "ZQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CaptureHost fresh;
    UseHost(fresh);
    CallerWithoutAnsi();
    fresh.Sim().QueueBytes(c.Row + c.Then, kAfterProbe);
    fresh.QueueKeys("\x1b", kAfterProbe + 100);
    SysopChat();
    EXPECT_EQ(RowOf(fresh.AtEscape, 4), c.First);
    EXPECT_EQ(RowOf(fresh.AtEscape, 5), c.Second);
    EXPECT_EQ(fresh.SentAtEscape, kEntered + c.Row + c.Tail);
    UseHost(host);
  }
}

TEST_F(LineChatTest, BackspaceIsWrittenThroughAndTheCallersEscapeIsNot) {
  CallerWithoutAnsi();
  host.Sim().QueueBytes(
      "\x08"
      "a\x1b"
      "b",
      kAfterProbe);
  host.QueueKeys("\x1b", kAfterProbe + 100);
  SysopChat();
  EXPECT_EQ(host.SentAtEscape, kEntered +
                                   "\x08"
                                   "ab");
  EXPECT_EQ(RowOf(host.AtEscape, 4), "ab");
}

TEST_F(LineChatTest, TheStatusLineIsRedrawnOnceAMinute) {
  CallerWithoutAnsi();
  host.QueueKeys("\x1b", 125'000);
  SysopChat();
  EXPECT_NE(RowOf(host.AtEscape, 24).find("Time On  :   2"), std::string::npos);
}

TEST_F(LineChatTest, AHangUpEndsTheProgramWithoutAMessage) {
  CallerWithoutAnsi();
  host.OnKey = [this](uint8_t key) {
    if (key == 'q') host.Sim().SetCarrier(false);
  };
  host.QueueKeys("q", kAfterProbe);
  EXPECT_THROW(SysopChat(), ProgramExit);
  EXPECT_EQ(host.Sim().Sent(), kEntered + "q");
}

}  // namespace
}  // namespace door
