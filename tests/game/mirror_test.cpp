// The two screens of a visit never drift apart: everything the caller
// receives is played into a real terminal emulator (one that follows
// ECMA-48, so ESC[2J alone would not home its cursor), and at every key
// wait and every pause its rows 1 to 23 must show what the sysop's local
// screen shows, cell by cell: the same glyph, colours, brightness and
// blinking. That holds for a caller whose terminal shows code page 437 and
// for one that speaks UTF-8, and the two see the same visit alike.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "door/ansi_probe.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/cp437.h"
#include "door/host/text_screen.h"
#include "game/board.h"
#include "game/round.h"
#include "game/visit_harness.h"
#include "support/caller_terminal.h"

namespace game::harness {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kMirroredRows = 23;  // rows 24 and 25 are the sysop's status line

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ANSI colour numbers a terminal indexes its palette with.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

using support::CallerTerminal;
using support::Charset;

// The caller's terminal: 25 rows, 80 columns unless told, taking code page
// 437 as a board's terminal does (0x80-0x9F never reach the emulator as C1
// controls) or UTF-8, with the cursor save and restore of ESC[s and ESC[u.
std::unique_ptr<CallerTerminal> CallerTerminalOf(int columns, Charset shows = Charset::kCp437) {
  return std::make_unique<CallerTerminal>(
      support::TerminalOptions{.Rows = kRows, .Columns = columns, .Bytes = shows, .SavesCursor = true});
}

// One cell as both screens describe it.
struct Look {
  char32_t Glyph;
  int Foreground;  // ANSI number 0-7
  int Background;
  bool Bright;
  bool Blink;
  bool operator==(const Look&) const = default;
};

Look LocalLook(const door::Cell& cell) {
  return {door::Cp437ToUnicode(cell.Char), kAnsiOfPc[cell.Attr & 0x07], kAnsiOfPc[(cell.Attr >> 4) & 0x07],
          (cell.Attr & 0x08) != 0, (cell.Attr & 0x80) != 0};
}

Look CallerLook(const CallerTerminal& terminal, int column, int row) {
  VTermScreenCell cell = terminal.Cell(column, row);
  int foreground = terminal.ColourNumber(cell.fg, true);
  int background = terminal.ColourNumber(cell.bg, false);
  bool bright = cell.attrs.bold != 0 || foreground >= 8;
  char32_t glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  return {glyph, foreground & 7, background, bright, cell.attrs.blink != 0};
}

// On a blank only the background shows: a cleared cell keeps whatever
// foreground the clearing colour had, which no one can see.
bool LookAlike(const Look& local, const Look& caller) {
  if (local.Glyph == U' ' && caller.Glyph == U' ') return local.Background == caller.Background;
  return local == caller;
}

std::string Describe(const Look& look) {
  std::string glyph;
  door::AppendUtf8(glyph, look.Glyph);
  std::ostringstream text;
  text << "'" << glyph << "' fg " << look.Foreground << (look.Bright ? " bright" : "") << " bg " << look.Background
       << (look.Blink ? " blink" : "");
  return text.str();
}

class MirrorTest : public VisitTest {
 protected:
  explicit MirrorTest(int terminalColumns = kColumns)
      : columns_(terminalColumns), terminal_(CallerTerminalOf(terminalColumns)) {}

  // From the next visit on, the configuration's seventh line is this, and
  // the caller's terminal, a fresh one, shows what it says.
  void CallerShows(Charset shows, std::string_view lineSeven) {
    std::ofstream("zembrit.cfg", std::ios::binary | std::ios::trunc)
        << "GAP\r\ndrop/\r\nHarbor Lights\r\nPat Sysop\r\n0\r\n\r\n"
        << lineSeven << "\r\n";
    terminal_ = CallerTerminalOf(columns_, shows);
    fed_ = 0;
    compared_ = 0;
    seen_.clear();
  }

  // At every key wait and every pause (each frame of the dice): what was
  // sent since the last look is played into the terminal and compared.
  void KeyWait() override {
    VisitTest::KeyWait();
    CatchUp();
  }
  void DelayStarts(int /*ms*/) override { CatchUp(); }

  void CatchUp() {
    const std::string& all = host.Sim().Sent();
    if (all.size() < fed_) fed_ = 0;  // a new visit cleared the stream
    if (all.size() == fed_ && compared_ > 0) return;
    terminal_->Receive(std::string_view(all).substr(fed_));
    fed_ = all.size();
    Compare();
  }

  void Compare() {
    ++compared_;
    seen_.push_back(CallerScreenNow());
    if (drifted_) return;  // one report says it all
    if (std::optional<std::string> difference = FirstDifference()) {
      drifted_ = true;
      ADD_FAILURE() << *difference;
    }
  }

  // Where the caller's rows 1 to 23 first differ from the local ones.
  std::optional<std::string> FirstDifference() {
    const door::TextScreen& screen = host.Screen();
    for (int row = 1; row <= kMirroredRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        Look local = LocalLook(screen.At(column, row));
        Look caller = CallerLook(*terminal_, column, row);
        if (LookAlike(local, caller)) continue;
        std::ostringstream text;
        text << "the screens differ at column " << column << ", row " << row << " after byte " << fed_ << ": local "
             << Describe(local) << ", caller " << Describe(caller) << "\nlocal  |" << LocalRow(row) << "|\ncaller |"
             << CallerRow(row)
             << "|\nlast bytes sent: " << Printable(host.Sim().Sent().substr(fed_ > 160 ? fed_ - 160 : 0));
        for (int r = 1; r <= kMirroredRows; ++r) {
          text << "\n" << r << " L|" << LocalRow(r) << "|\n" << r << " C|" << CallerRow(r) << "|";
        }
        return text.str();
      }
    }
    return std::nullopt;
  }

  // The caller's rows 1 to 23, cell by cell.
  std::vector<Look> CallerScreenNow() const {
    std::vector<Look> cells;
    for (int row = 1; row <= kMirroredRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) cells.push_back(CallerLook(*terminal_, column, row));
    }
    return cells;
  }

  std::string LocalRow(int row) { return door::Cp437ToUtf8(host.Screen().RowText(row)); }
  std::string CallerRow(int row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column)
      door::AppendUtf8(text, CallerLook(*terminal_, column, row).Glyph);
    return text;
  }
  static std::string Printable(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
      if (c == '\x1b') {
        text += "ESC";
      } else if (static_cast<uint8_t>(c) < 32) {
        text += "^" + std::string(1, static_cast<char>(c + 64));
      } else {
        door::AppendCp437AsUtf8(text, static_cast<uint8_t>(c));
      }
    }
    return text;
  }

  // A caller on line without a visit: the door's output alone.
  void CallerOnLine() {
    door::DoorSession.BaudRate = 2400;
    door::DoorSession.ComPort = 1;
    host.Sim().Open(1);
    host.Screen().SetWindow({1, 1, 80, 23});
    door::StartTheClock();
  }

  // The visit of AWholeVisitLooksTheSameOnBothScreens.
  void PlayTheWholeVisit() {
    Caller sysop;
    sysop.Security = 255;  // the settings menu for every level a new installation may start with
    // Round 1: 2,200, a redraw, the help, a press for 1,500 more, stop.
    std::string faces = StopDice(2, 3) + PlayDice("14566") + PlayDice("23456");
    faces += StopDice(1, 1) + PlayDice("11111");  // round 2 busted
    faces += StopDice(4, 4) + PlayDice("12356");  // round 3, stopped
    dice.Force(faces);
    std::string keys = " ";  // title
    keys += "I    ";         // the four pages of instructions
    keys += "Y ";            // own record
    keys += "H  ";           // high scores, champions
    keys += "SBT5\rS\r?Q";   // the settings menu: bells, turns 5, level kept, redraw, quit
    keys += "?";             // main menu redrawn
    keys += "PRH    PSY";    // round 1: redraw, help, press, stop, another
    keys += "Y";             // after round 2 (busted)
    keys += "SN";            // round 3
    keys += "Y H  ?Q";       // the closing menu
    VisitEnd end = Visit(sysop, keys);
    CatchUp();  // the farewell and the closing credit

    ASSERT_TRUE(end.Returned);
    ExpectScriptUsedUp();
    EXPECT_GT(compared_, 100);
    ExpectInOrder({"Instrucs.", "Your Info", "HighScores", "Sysop", "Bells Off", "Redraw", "Play", "Redraw", "Help",
                   "Press", "Stop", "BUSTED!!!", "Stop", "No", "Your Info", "HighScores", "Menu", "Quit"});
  }

  // A new installation at the moment the first visit began.
  void StartAgain() {
    fs::remove_all("data");
    fs::remove("ZMB_TOP.ANS");
    host.SetClock(door::ClockTime{1994, 9, 30, 15, 7, 0, 0});
  }

  int columns_;
  std::unique_ptr<CallerTerminal> terminal_;
  std::vector<std::vector<Look>> seen_;  // the caller's screen at each comparison
  size_t fed_ = 0;
  int compared_ = 0;
  bool drifted_ = false;
};

TEST_F(MirrorTest, AWholeVisitLooksTheSameOnBothScreens) { PlayTheWholeVisit(); }

// The same visit to a caller whose terminal speaks UTF-8: the two screens
// mirror each other again, and the caller's screen is, at every look, cell
// for cell the screen of the caller who takes code page 437.
TEST_F(MirrorTest, AUtf8CallerSeesTheVisitAsACp437CallerDoes) {
  PlayTheWholeVisit();
  const std::vector<std::vector<Look>> cp437 = seen_;
  const std::string cp437Sent = sent;
  StartAgain();
  CallerShows(Charset::kUtf8, "UTF8");
  PlayTheWholeVisit();

  EXPECT_NE(sent, cp437Sent);
  EXPECT_NE(sent.find("\xE2\x95\xAC"), std::string::npos);  // ╬ of the title frame, in UTF-8
  ASSERT_EQ(seen_.size(), cp437.size());
  for (size_t look = 0; look < seen_.size(); ++look) {
    for (size_t cell = 0; cell < seen_[look].size(); ++cell) {
      ASSERT_EQ(seen_[look][cell], cp437[look][cell])
          << "look " << look << ", column " << cell % kColumns + 1 << ", row " << cell / kColumns + 1 << ": "
          << Describe(seen_[look][cell]) << " for " << Describe(cp437[look][cell]);
    }
  }
}

// The notices of a caller kept out of the game: out of minutes, then out
// of rounds, then the closing menu.
TEST_F(MirrorTest, TheNoticesLookTheSame) {
  Spit(records::kPlayerFile, PlayerBytes({0, "Dana Whitfield", 7000, 3000, 10, 10, 0, "09/30/94"}));
  VisitEnd end = Visit(Caller{}, "   Q");
  CatchUp();
  EXPECT_TRUE(end.Returned);
  ExpectScriptUsedUp();
  ExpectInOrder({"You're out of time", "You've played all of", "Quit to BBS"});
  EXPECT_GT(compared_, 3);
}

// AUTO asks the terminal before the visit; the question leaves nothing on
// the caller's screen, and a terminal that answers as UTF-8 gets UTF-8.
TEST_F(MirrorTest, AnAutoVisitAsksTheTerminalFirst) {
  CallerShows(Charset::kUtf8, "AUTO");
  Spit(records::kPlayerFile, PlayerBytes({0, "Dana Whitfield", 7000, 3000, 10, 10, 0, "09/30/94"}));
  host.Sim().QueueBytes("\x1b[1;2R", 80);  // the cursor one column on; the keys come after it
  VisitEnd end = Visit(Caller{}, "   Q");
  CatchUp();
  EXPECT_TRUE(end.Returned);
  ExpectScriptUsedUp();
  EXPECT_TRUE(sent.starts_with(door::kUtf8Probe));
  ExpectInOrder({"You're out of time", "\xE2\x94\x80", "Quit to BBS"});  // a ─ of the notice, in UTF-8
  EXPECT_GT(compared_, 3);
}

// A caller whose terminal is 132 columns wide, which does not wrap at
// column 80: the screen the sysop's shell interrupted comes back whole.
class WideMirrorTest : public MirrorTest {
 protected:
  WideMirrorTest() : MirrorTest(132) {}
};

// Every screen of a visit: the rows after one that fills column 80 (the
// board's bands and score rows) land where they should.
TEST_F(WideMirrorTest, TheWholeVisitLooksTheSame) { PlayTheWholeVisit(); }

TEST_F(WideMirrorTest, TheScreenAfterTheShellLooksTheSame) {
  host.QueueExtendedKey(door::kScanAltD);  // on the title screen
  VisitEnd end = Visit(Caller{}, " QQ");
  CatchUp();
  EXPECT_TRUE(end.Returned);
  ExpectScriptUsedUp();
  ExpectInOrder({"Your sysop has dropped to DOS", "Quit to BBS"});
  EXPECT_GT(compared_, 3);
}

// Every attribute the door can set, written through the door output: a
// check of the comparison itself, so that a mirror that passes means
// something.
TEST_F(MirrorTest, EveryAttributeLooksTheSameAndADifferenceIsCaught) {
  CallerOnLine();
  for (int16_t background = 0; background < 16; ++background) {
    for (int16_t foreground = 0; foreground < 16; ++foreground) {
      door::DoorGotoXY(static_cast<int16_t>(1 + foreground * 3), static_cast<int16_t>(1 + background));
      door::DoorSetColor(foreground, background);
      door::DoorWrite("A\xDB ");  // a letter, a full block and a blank
    }
  }
  terminal_->Receive(host.Sim().Sent());
  fed_ = host.Sim().Sent().size();
  EXPECT_EQ(FirstDifference(), std::nullopt);

  terminal_->Receive("\x1b[20;5H\x1b[0;1;33;44mX");
  std::optional<std::string> difference = FirstDifference();
  ASSERT_TRUE(difference.has_value());
  EXPECT_NE(difference->find("column 5, row 20"), std::string::npos) << *difference;
}

// The dice as they roll: at every frame both screens show the same, and
// what they show is the screen of the frame before with the rolling die
// drawn whole in its new face, as DrawDie draws it.
class MirrorFramesTest : public MirrorTest {
 protected:
  static constexpr int kFrameMs = 100;
  static constexpr int kDieWidth = 11;
  static constexpr int kDieHeight = 5;
  using DiePicture = std::array<door::Cell, kDieWidth * kDieHeight>;

  struct Frame {
    int Column;
    int Row;
    int Face;
  };

  // The pictures of faces 0 to 6, drawn whole at the first play die's place;
  // the board is drawn again afterwards.
  void DrawThePictures() {
    for (int face = 0; face <= 6; ++face) {
      DrawDie(face, kPlayDieColumns[0], kPlayDieRow);
      for (int dy = 0; dy < kDieHeight; ++dy) {
        for (int dx = 0; dx < kDieWidth; ++dx) {
          pictures_[static_cast<size_t>(face)][static_cast<size_t>(dy * kDieWidth + dx)] =
              host.Screen().At(kPlayDieColumns[0] + dx, kPlayDieRow + dy);
        }
      }
    }
    DrawBoard();
    shown_ = LocalCells();
  }

  void DelayStarts(int ms) override {
    MirrorTest::DelayStarts(ms);
    if (ms == kFrameMs) ExpectFrame();
    shown_ = LocalCells();
  }

  void ExpectFrame() {
    ASSERT_LT(framesSeen_, frames_.size()) << "more frames than dice rolled";
    const Frame& frame = frames_[framesSeen_++];
    std::vector<door::Cell> expected = shown_;
    for (int dy = 0; dy < kDieHeight; ++dy) {
      for (int dx = 0; dx < kDieWidth; ++dx) {
        expected[Index(frame.Column + dx, frame.Row + dy)] =
            pictures_[static_cast<size_t>(frame.Face)][static_cast<size_t>(dy * kDieWidth + dx)];
      }
    }
    EXPECT_TRUE(LocalCells() == expected)
        << "frame " << framesSeen_ << ": face " << frame.Face << " at column " << frame.Column << ", row " << frame.Row;
  }

  std::vector<door::Cell> LocalCells() {
    std::vector<door::Cell> cells;
    for (int row = 1; row <= kMirroredRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) cells.push_back(host.Screen().At(column, row));
    }
    return cells;
  }
  static size_t Index(int column, int row) { return static_cast<size_t>((row - 1) * kColumns + column - 1); }

  std::vector<Frame> frames_;  // the frames the dice roll, in order
  size_t framesSeen_ = 0;

 private:
  std::array<DiePicture, 7> pictures_{};
  std::vector<door::Cell> shown_;
};

TEST_F(MirrorFramesTest, EveryFrameShowsTheWholeDieOnBothScreens) {
  CallerOnLine();
  DrawThePictures();
  // The left stop die shows 3 2 4 6 5, the right one settles on 2 and
  // holds it; the play dice go from the blank through faces that add and
  // take away pips in every row, and hold a face for a frame or two.
  const std::string stop = "3625416352";  // left, right, left, right ...
  const std::array<std::string, 5> play = {"16611", "61166", "25523", "34453", "53214"};
  for (size_t i = 0; i < stop.size(); i += 2) frames_.push_back({kStopDieColumns[0], kStopDieRow, stop[i] - '0'});
  for (int i = 0; i < 5; ++i) frames_.push_back({kStopDieColumns[1], kStopDieRow, stop.back() - '0'});
  std::string faces = stop;
  for (size_t k = 0; k < play.size(); ++k) {
    faces += play[k];
    for (char face : play[k]) frames_.push_back({kPlayDieColumns[k], kPlayDieRow, face - '0'});
  }
  dice.Force(faces);
  ResetRound();
  RollStopDice();
  RollPlayDice();
  EXPECT_EQ(framesSeen_, frames_.size());
  EXPECT_TRUE(dice.UsedUp());

  // The last faces drawn whole over what the frames left change nothing.
  const std::vector<door::Cell> rolled = LocalCells();
  for (int side = 0; side < 2; ++side) DrawDie(Round.StopDice[side], kStopDieColumns[side], kStopDieRow);
  for (size_t k = 0; k < 5; ++k) DrawDie(Round.PlayDice[k], kPlayDieColumns[k], kPlayDieRow);
  CatchUp();
  EXPECT_TRUE(LocalCells() == rolled) << "the frames left a picture of their own";
}

}  // namespace
}  // namespace game::harness
