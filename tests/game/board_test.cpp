// The board on the simulated host: the art's places and colours, one die at a
// place, the round-total panel, the information box and the message line,
// read back from the local screen, from the caller's bytes and from a
// terminal emulator fed those bytes.
#include "game/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/cp437.h"
#include "door/host/text_screen.h"
#include "records/daily_stats.h"
#include "records/player_file.h"
#include "records/real6.h"
#include "support/caller_terminal.h"
#include "support/door_fixture.h"
#include "util/text_format.h"

namespace game {
namespace {

constexpr uint8_t Attr(int foreground, int background) { return static_cast<uint8_t>(foreground | (background << 4)); }

constexpr uint8_t kCyan = Attr(3, 0);
constexpr uint8_t kDieLight = Attr(15, 7);
constexpr uint8_t kDieDark = Attr(0, 7);

std::string Code(int foreground, int background) { return door::AnsiColorCode(Attr(foreground, background)); }
std::string Change(uint8_t from, uint8_t to) { return door::AnsiColorChange(from, to); }

bool IsShade(uint8_t glyph) { return glyph == 0xB0 || glyph == 0xB1 || glyph == 0xB2 || glyph == 0xDB; }

class BoardTest : public door::DoorTest {
 protected:
  BoardTest() {
    records::ResetPlayerFile();
    records::ResetDailyStats();
    door::DoorSession.UserName = "Dana Whitfield";
    CallerAt(2400);
  }
  ~BoardTest() override {
    records::ResetPlayerFile();
    records::ResetDailyStats();
  }

  // Columns first..last of a row as text.
  std::string Text(int row, int first, int last) {
    return host.Screen().RowText(row).substr(first - 1, last - first + 1);
  }
  // Every cell of columns first..last shows in this attribute; of a blank
  // only the background (and blinking) shows.
  void ExpectAttr(int row, int first, int last, uint8_t attr) {
    for (int column = first; column <= last; ++column) {
      const door::Cell& cell = At(column, row);
      const uint8_t shown = cell.Char == ' ' ? 0xF0 : 0xFF;
      EXPECT_EQ(cell.Attr & shown, attr & shown) << "column " << column << ", row " << row;
    }
  }
  std::vector<door::Cell> Cells() {
    std::vector<door::Cell> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) cells.push_back(At(column, row));
    }
    return cells;
  }
};

// ---- The board's art --------------------------------------------------------

TEST_F(BoardTest, TheBoardEndsWithTheColourResetAndTheCursorInColumnOne) {
  DrawBoard();
  std::string sent = TakeSent();
  EXPECT_TRUE(sent.ends_with("\x1b[0m\x1b[255D"));
  EXPECT_EQ(host.Screen().AbsoluteX(), 1);
  EXPECT_EQ(host.Screen().Attr(), 0x07);
}

TEST_F(BoardTest, ShadedBandsFillTheirColumnsInCyanAroundTheirGaps) {
  DrawBoard();
  struct Band {
    int Row, First, Last, GapFirst, GapLast;
  };
  for (Band band : {Band{1, 5, 75, 0, -1}, Band{9, 5, 75, 30, 51}, Band{18, 1, 80, 25, 51}, Band{22, 1, 80, 0, -1}}) {
    for (int column = 1; column <= 80; ++column) {
      const door::Cell& cell = At(column, band.Row);
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(band.Row));
      if (column >= band.GapFirst && column <= band.GapLast) {
        EXPECT_EQ(cell.Char, ' ');
        EXPECT_EQ(cell.Attr, Attr(3, 3));
      } else if (column >= band.First && column <= band.Last) {
        EXPECT_TRUE(IsShade(cell.Char));
        EXPECT_EQ(cell.Attr, kCyan);
      } else {
        EXPECT_EQ(cell.Char, ' ');
      }
    }
    // Lightest at the ends, solid toward the middle.
    EXPECT_EQ(At(band.First, band.Row).Char, 0xB0);
    EXPECT_EQ(At(band.Last, band.Row).Char, 0xB0);
  }
  EXPECT_EQ(At(40, 1).Char, 0xDB);
  EXPECT_EQ(At(40, 22).Char, 0xDB);
}

TEST_F(BoardTest, EdgesAndRulesStandInTheirColumnsAndColours) {
  DrawBoard();
  const std::string edge = "\xB0\xB0";  // ░░
  for (int row = 2; row <= 8; ++row) {
    EXPECT_EQ(Text(row, 5, 6), edge) << row;
    EXPECT_EQ(Text(row, 74, 75), edge) << row;
    ExpectAttr(row, 5, 6, kCyan);
    ExpectAttr(row, 74, 75, kCyan);
  }
  for (int row = 19; row <= 21; ++row) {
    EXPECT_EQ(Text(row, 1, 2), edge) << row;
    EXPECT_EQ(Text(row, 79, 80), edge) << row;
    ExpectAttr(row, 1, 2, kCyan);
    ExpectAttr(row, 79, 80, kCyan);
  }

  struct Stretch {
    int Row, First, Last;
    uint8_t Attr;
  };
  const std::vector<Stretch> rules = {
      {2, 11, 19, Attr(2, 0)},
      {2, 20, 31, Attr(10, 0)},
      {2, 32, 48, Attr(14, 0)},
      {2, 49, 60, Attr(10, 0)},
      {2, 61, 69, Attr(2, 0)},
      {8, 11, 19, Attr(2, 0)},
      {8, 32, 48, Attr(14, 0)},
      {8, 61, 69, Attr(2, 0)},
      {3, 8, 11, Attr(1, 0)},
      {3, 16, 18, Attr(11, 0)},
      {3, 23, 26, Attr(1, 0)},
      {3, 54, 57, Attr(1, 0)},
      {3, 62, 64, Attr(11, 0)},
      {3, 69, 72, Attr(1, 0)},
      {7, 8, 26, 0},
      {7, 54, 72, 0},
      {20, 4, 18, Attr(1, 0)},
      {20, 19, 33, Attr(9, 0)},
      {20, 34, 47, Attr(11, 0)},
      {20, 48, 62, Attr(9, 0)},
      {20, 63, 77, Attr(1, 0)},
  };
  for (const Stretch& rule : rules) {
    EXPECT_EQ(Text(rule.Row, rule.First, rule.Last), std::string(rule.Last - rule.First + 1, '\xC4'))
        << "row " << rule.Row << " from column " << rule.First;
    if (rule.Attr != 0) ExpectAttr(rule.Row, rule.First, rule.Last, rule.Attr);
  }
  EXPECT_EQ(At(10, 2).Char, ' ');
  EXPECT_EQ(At(70, 2).Char, ' ');
  EXPECT_EQ(At(27, 3).Char, ' ');
  EXPECT_EQ(At(53, 3).Char, ' ');
}

TEST_F(BoardTest, TheBlockLettersAreRedAndStayInTheirColumns) {
  DrawBoard();
  for (int row = 4; row <= 6; ++row) {
    for (int column = 7; column <= 73; ++column) {
      const door::Cell& cell = At(column, row);
      bool inLetters = (column >= 8 && column <= 27) || (column >= 54 && column <= 71);
      bool inDice = column >= 29 && column <= 51;
      if (inDice || cell.Char == ' ') continue;
      EXPECT_TRUE(inLetters) << "column " << column << ", row " << row;
      EXPECT_EQ(cell.Attr, Attr(4, 0)) << "column " << column << ", row " << row;
    }
  }
  // The first and last columns of each word are used.
  EXPECT_NE(At(8, 4).Char, ' ');
  EXPECT_NE(At(27, 4).Char, ' ');
  EXPECT_NE(At(54, 4).Char, ' ');
  EXPECT_NE(At(71, 4).Char, ' ');
}

TEST_F(BoardTest, TheKeyLegendAndTheLabelsReadAsTheyShould) {
  DrawBoard();
  EXPECT_EQ(Row(17), std::string(10, ' ') + "[P]Zembrit  /  [S]top It  /  [H]elp  /  [R]edraw  /  [Q]uit");
  struct Coloured {
    int Column;
    uint8_t Attr;
  };
  for (Coloured c :
       {Coloured{11, Attr(15, 0)}, Coloured{12, Attr(9, 0)}, Coloured{13, Attr(15, 0)}, Coloured{14, kCyan},
        Coloured{20, kCyan}, Coloured{23, Attr(4, 0)}, Coloured{27, Attr(9, 0)}, Coloured{29, kCyan},
        Coloured{37, Attr(4, 0)}, Coloured{41, Attr(9, 0)}, Coloured{48, Attr(4, 0)}, Coloured{52, Attr(9, 0)},
        Coloured{61, Attr(4, 0)}, Coloured{65, Attr(9, 0)}, Coloured{69, kCyan}}) {
    EXPECT_EQ(At(c.Column, 17).Attr, c.Attr) << "column " << c.Column;
  }

  EXPECT_EQ(Text(19, 4, 15), "Score Today:");
  EXPECT_EQ(Text(19, 50, 61), "Total Score:");
  EXPECT_EQ(Text(21, 4, 23), "Today's High Scorer:");
  EXPECT_EQ(Text(21, 50, 61), "Their Score:");
  ExpectAttr(19, 4, 14, Attr(4, 0));
  ExpectAttr(19, 15, 15, Attr(12, 0));
  ExpectAttr(19, 50, 60, Attr(4, 0));
  ExpectAttr(19, 61, 61, Attr(12, 0));
  ExpectAttr(21, 4, 22, Attr(4, 0));
  ExpectAttr(21, 23, 23, Attr(12, 0));
  ExpectAttr(21, 61, 61, Attr(12, 0));
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(Row(11), "");
  EXPECT_EQ(Row(23), "");
}

TEST_F(BoardTest, TheBoardsBoxesAreTheBlankDie) {
  DrawBoard();
  std::vector<door::Cell> board = Cells();
  for (int column : kStopDieColumns) DrawDie(0, column, kStopDieRow);
  for (int column : kPlayDieColumns) DrawDie(0, column, kPlayDieRow);
  EXPECT_EQ(Cells(), board);
  EXPECT_EQ(At(29, 3).Char, 0xDA);   // ┌
  EXPECT_EQ(At(69, 16).Char, 0xD9);  // ┘ of play die 5
}

// The caller's terminal, as an emulator with a margin that waits before it
// wraps, sees the same board as the PC screen that wraps at once.
TEST_F(BoardTest, TheCallersTerminalShowsTheSameBoard) {
  TakeSent();
  DrawBoard();
  DrawDie(3, kStopDieColumns[0], kStopDieRow);
  DrawRoundTotal(12345);
  DrawInfoBox();
  std::string sent = TakeSent();

  support::CallerTerminal terminal({.Bytes = support::Charset::kCp437AsciiControls});
  terminal.Receive(sent);
  for (int row = 1; row <= 23; ++row) {
    std::u32string ours;
    for (int column = 1; column <= 80; ++column) ours += door::Cp437ToUnicode(At(column, row).Char);
    EXPECT_TRUE(terminal.Glyphs(row, 1, 80) == ours)
        << "row " << row << ": " << door::Cp437ToUtf8(host.Screen().RowText(row)) << "\n"
        << "theirs: " << terminal.Row(row);
  }
}

// ---- One die ------------------------------------------------------------------

TEST_F(BoardTest, ADieIsSentRowByRowWithItsLightAndDarkEdges) {
  TakeSent();
  DrawDie(5, 29, 3);
  const std::string light = Code(15, 7);
  const std::string dark = Code(0, 7);
  const std::string white = Code(15, 0);
  const std::string bar(9, '\xC4');
  const std::string rows[] = {
      "\x1b[3;29H" + light + "\xDA" + bar + dark + "\xBF",           // ┌─────────┐
      "\x1b[4;29H" + light + "\xB3" + dark + " \xFE     \xFE \xB3",  // │ ■     ■ │
      "\x1b[5;29H" + light + "\xB3" + dark + "    \xFE    \xB3",     // │    ■    │
      "\x1b[6;29H" + light + "\xB3" + dark + " \xFE     \xFE \xB3",  // │ ■     ■ │
      "\x1b[7;29H" + light + "\xC0" + dark + bar + "\xD9",           // └─────────┘
  };
  std::string expected;
  for (const std::string& row : rows) expected += row + white;
  EXPECT_EQ(TakeSent(), expected);
}

TEST_F(BoardTest, EachFaceShowsItsPipsAndNothingElse) {
  struct Face {
    int Number;
    std::vector<std::pair<int, int>> Pips;
  };
  const std::vector<Face> faces = {
      {0, {}},
      {1, {{5, 2}}},
      {2, {{2, 1}, {8, 3}}},
      {3, {{2, 1}, {5, 2}, {8, 3}}},
      {4, {{2, 1}, {8, 1}, {2, 3}, {8, 3}}},
      {5, {{2, 1}, {8, 1}, {5, 2}, {2, 3}, {8, 3}}},
      {6, {{2, 1}, {8, 1}, {2, 2}, {8, 2}, {2, 3}, {8, 3}}},
  };
  const int left = 23;
  const int top = 12;
  for (const Face& face : faces) {
    SCOPED_TRACE("face " + std::to_string(face.Number));
    DrawDie(6, left, top);  // a die is drawn whole: no pip of the face before survives
    DrawDie(face.Number, left, top);
    for (int dy = 0; dy < 5; ++dy) {
      for (int dx = 0; dx < 11; ++dx) {
        const door::Cell& cell = At(left + dx, top + dy);
        SCOPED_TRACE("offset " + std::to_string(dx) + ", " + std::to_string(dy));
        bool edge = dx == 0 || dx == 10 || dy == 0 || dy == 4;
        bool lit = dy == 0 ? dx < 10 : dx == 0;
        if (edge) {
          EXPECT_EQ(cell.Attr, lit ? kDieLight : kDieDark);
          continue;
        }
        bool pip = std::find(face.Pips.begin(), face.Pips.end(), std::pair{dx, dy}) != face.Pips.end();
        EXPECT_EQ(cell.Char, pip ? 0xFE : ' ');
        EXPECT_EQ(cell.Attr >> 4, 7);
        if (pip) {
          EXPECT_EQ(cell.Attr, kDieDark);
        }
      }
    }
    EXPECT_EQ(Text(top, left, left + 10), "\xDA" + std::string(9, '\xC4') + "\xBF");
    EXPECT_EQ(Text(top + 4, left, left + 10), "\xC0" + std::string(9, '\xC4') + "\xD9");
    for (int dy = 1; dy <= 3; ++dy) {
      EXPECT_EQ(At(left, top + dy).Char, 0xB3);
      EXPECT_EQ(At(left + 10, top + dy).Char, 0xB3);
    }
    EXPECT_EQ(host.Screen().Attr(), Attr(15, 0));
  }
}

TEST_F(BoardTest, DrawingADieAgainGivesTheSamePicture) {
  DrawBoard();
  DrawDie(4, 35, 12);
  std::vector<door::Cell> once = Cells();
  DrawDie(4, 35, 12);
  EXPECT_EQ(Cells(), once);
}

TEST_F(BoardTest, AFaceOutsideZeroToSixDrawsNothing) {
  DrawBoard();
  DrawDie(2, 11, 12);
  std::vector<door::Cell> before = Cells();
  TakeSent();
  for (int face : {7, 8, 255, -1}) DrawDie(face, 11, 12);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Cells(), before);
}

// ---- A die rolling -------------------------------------------------------------

// The die's 11 x 5 cells at its place.
std::vector<door::Cell> DieAt(const door::TextScreen& screen, int left, int top) {
  std::vector<door::Cell> cells;
  for (int row = top; row < top + 5; ++row) {
    for (int column = left; column < left + 11; ++column) cells.push_back(screen.At(column, row));
  }
  return cells;
}

// Each frame sends the cells that change and no more, the pips' colour
// once, and leaves the die as DrawDie draws it whole. Over five unchanged
// cells the cursor steps (ESC[5C) instead of sending them again.
TEST_F(BoardTest, ARollingDieSendsOnlyTheCellsThatChange) {
  std::vector<std::vector<door::Cell>> pictures;
  for (int face = 0; face <= 6; ++face) {
    DrawDie(face, 41, 3);
    pictures.push_back(DieAt(host.Screen(), 41, 3));
  }
  DrawBoard();
  TakeSent();
  struct Frame {
    int Face;
    std::string Sent;
  };
  const std::string pip = "\xFE";
  const std::string over = "\x1b[5C";
  const std::vector<Frame> frames = {
      {5, "\x1b[4;31H" + Code(0, 7) + pip + over + pip + "\x1b[5;34H" + pip + "\x1b[6;31H" + pip + over + pip},
      {5, ""},             // the face it shows already
      {4, "\x1b[5;34H "},  // one pip goes, in the colour the roll set
      {1, "\x1b[4;31H " + over + " \x1b[5;34H" + pip + "\x1b[6;31H " + over + " "},
      {6, "\x1b[4;31H" + pip + over + pip + "\x1b[5;31H" + pip + "     " + pip + "\x1b[6;31H" + pip + over + pip},
      {2, "\x1b[4;37H \x1b[5;31H " + over + " \x1b[6;31H "},
      {0, "\x1b[4;31H \x1b[6;37H "},
      {7, ""},  // not a face: nothing
  };
  int shown = 0;
  for (const Frame& frame : frames) {
    SCOPED_TRACE("face " + std::to_string(frame.Face));
    ShowDie(frame.Face, 29, 3);
    EXPECT_EQ(TakeSent(), frame.Sent);
    if (frame.Face <= 6) shown = frame.Face;
    EXPECT_EQ(DieAt(host.Screen(), 29, 3), pictures[static_cast<size_t>(shown)]);
  }
}

// What else was written over the die's place goes; a colour set on the
// local screen alone is not taken for the caller's.
TEST_F(BoardTest, ARollingDieMendsItsPlaceAndSetsItsOwnColour) {
  DrawDie(3, 41, 3);
  const std::vector<door::Cell> three = DieAt(host.Screen(), 41, 3);
  DrawBoard();
  door::DoorGotoXY(38, 4);
  door::DoorWrite("ab");  // over the die's inside and its right edge
  door::LocalSetColor(0, 7);
  TakeSent();
  ShowDie(3, 29, 3);
  EXPECT_EQ(TakeSent(), "\x1b[4;31H" + Code(0, 7) + "\xFE\x1b[6C \xB3\x1b[5;34H\xFE\x1b[B  \xFE");
  EXPECT_EQ(DieAt(host.Screen(), 29, 3), three);
}

// ---- The round-total panel ----------------------------------------------------

TEST_F(BoardTest, TheRoundTotalPanelCentresItsText) {
  struct Case {
    int32_t Total;
    int First;
    std::string Text;
  };
  for (const Case& c :
       {Case{0, 33, "Round Total = 0"}, Case{12345, 30, "Round Total = 12,345"}, Case{700, 32, "Round Total = 700"}}) {
    SCOPED_TRACE(c.Text);
    DrawBoard();
    DrawRoundTotal(c.Total);
    int last = c.First + static_cast<int>(c.Text.size()) - 1;
    EXPECT_EQ(Text(9, 29, 53), std::string(c.First - 29, ' ') + c.Text + std::string(53 - last, ' '));
    ExpectAttr(9, 29, c.First + 13, Attr(0, 3));
    ExpectAttr(9, c.First + 14, last, Attr(15, 3));
    ExpectAttr(9, last + 1, 53, Attr(0, 3));
    EXPECT_TRUE(IsShade(At(28, 9).Char));
    EXPECT_TRUE(IsShade(At(54, 9).Char));
    EXPECT_EQ(host.Screen().Attr(), Attr(4, 0));
  }
}

// A total over another sends the cells that differ: the digits that
// change, or the whole text where its place moves; the colour is left red
// on black all the same.
TEST_F(BoardTest, ATotalOverAnotherSendsOnlyTheCellsThatDiffer) {
  struct Case {
    int32_t From;
    int32_t To;
    std::string Sent;
  };
  const uint8_t label = Attr(0, 3);
  const uint8_t figure = Attr(15, 3);
  const uint8_t red = Attr(4, 0);
  const std::vector<Case> cases = {
      {300, 300, ""},
      {300, 700, "\x1b[9;46H" + Change(red, figure) + "7" + Change(figure, red)},
      {1200, 1800, "\x1b[9;47H" + Change(red, figure) + "8" + Change(figure, red)},
      {0, 300,
       "\x1b[9;32H" + Change(red, label) + "Round Total = " + Change(label, figure) + "300" + Change(figure, red)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
    DrawBoard();
    DrawRoundTotal(c.From);
    std::string sent = TakeSent();
    DrawRoundTotal(c.To);
    EXPECT_EQ(TakeSent(), c.Sent);
    sent += c.Sent;
    std::string points = std::to_string(c.To);
    if (points.size() > 3) points.insert(points.size() - 3, ",");
    EXPECT_EQ(Text(9, 29, 53).find("Round Total = " + points + " "), static_cast<size_t>(4 - points.size() / 2));
    EXPECT_EQ(host.Screen().Attr(), Attr(4, 0));
    EXPECT_TRUE(CallerSeesTheLocalScreen(sent));
  }
}

TEST_F(BoardTest, ALongerTotalIsClearedByAShorterOne) {
  DrawRoundTotal(1234567);
  DrawRoundTotal(0);
  EXPECT_EQ(Text(9, 29, 53), "    Round Total = 0      ");
}

// ---- The information box ------------------------------------------------------

class InfoBoxTest : public BoardTest {
 protected:
  InfoBoxTest() {
    records::PlayerRecord& player = records::Players.CurrentPlayer;
    player.TodayScore = records::Real6::FromValue(12345);
    player.TotalScore = records::Real6::FromValue(1234567);
    player.RoundsPlayed = 3;
    player.RoundsAllowed = 10;
    records::Daily.Stats.TodayHighName.Assign("Lee Marvin");
    records::Daily.Stats.TodayHighScore = records::Real6::FromValue(45600);
  }
};

// Drawn again, the box sends only what changed: nothing, then the digit
// of a score, then the digit of the rounds allowed.
TEST_F(InfoBoxTest, TheBoxDrawnAgainSendsOnlyWhatChanged) {
  DrawBoard();
  DrawInfoBox();
  TakeSent();
  DrawInfoBox();
  EXPECT_EQ(TakeSent(), "");
  records::Players.CurrentPlayer.TodayScore = records::Real6::FromValue(12445);
  DrawInfoBox();
  EXPECT_EQ(TakeSent(), "\x1b[19;20H4");
  records::Players.CurrentPlayer.RoundsAllowed = 11;
  DrawInfoBox();
  EXPECT_EQ(TakeSent(), "\x1b[18;46H" + Change(Attr(15, 0), Attr(15, 3)) + "1" + Change(Attr(15, 3), Attr(15, 0)));
  EXPECT_EQ(Text(18, 34, 46), "Round 3 of 11");
}

TEST_F(InfoBoxTest, TheCallerBarHoldsNameDateAndMinutes) {
  DrawBoard();
  DrawInfoBox();
  EXPECT_EQ(At(1, 23).Char, ' ');
  EXPECT_NE(At(1, 23).Attr, Attr(15, 4));
  ExpectAttr(23, 3, 16, Attr(15, 4));
  EXPECT_EQ(Text(23, 2, 17), " Dana Whitfield ");
  // "3:07 pm  Fri Sep 30, 1994" is 25 long: it starts at 39 - 12.
  EXPECT_EQ(Text(23, 27, 51), "3:07 pm  Fri Sep 30, 1994");
  ExpectAttr(23, 27, 51, Attr(12, 4));
  EXPECT_EQ(At(80, 23).Char, ' ');
  EXPECT_EQ(At(79, 23).Attr, Attr(15, 4));
  EXPECT_EQ(host.Screen().Attr(), Attr(15, 0));
}

TEST_F(InfoBoxTest, TheMinutesLeftEndInColumnSeventyEight) {
  struct Case {
    int16_t Minutes;
    int LabelColumn;
  };
  for (Case c : {Case{5, 66}, Case{120, 64}}) {
    SCOPED_TRACE(c.Minutes);
    door::DoorSession.TimeLimit = c.Minutes;
    DrawBoard();
    DrawInfoBox();
    std::string minutes = std::to_string(c.Minutes);
    EXPECT_EQ(Text(23, c.LabelColumn, 79), "Time Left = " + minutes + " ");
    ExpectAttr(23, c.LabelColumn, c.LabelColumn + 11, Attr(0, 4));
    ExpectAttr(23, c.LabelColumn + 12, 78, Attr(15, 4));
  }
}

TEST_F(InfoBoxTest, ScoresShowWithCommasAndTheRoundCounterIsCentred) {
  DrawBoard();
  DrawInfoBox();
  EXPECT_EQ(Text(19, 17, 22), "12,345");
  EXPECT_EQ(Text(19, 63, 71), "1,234,567");
  EXPECT_EQ(Text(21, 25, 34), "Lee Marvin");
  EXPECT_EQ(Text(21, 63, 68), "45,600");
  ExpectAttr(19, 17, 22, Attr(15, 0));
  ExpectAttr(21, 63, 68, Attr(15, 0));
  // "Round 3 of 10" is 13 long: it starts at 40 - 6.
  EXPECT_EQ(Text(18, 34, 46), "Round 3 of 10");
  ExpectAttr(18, 34, 39, Attr(0, 3));
  ExpectAttr(18, 40, 40, Attr(15, 3));
  ExpectAttr(18, 41, 44, Attr(0, 3));
  ExpectAttr(18, 45, 46, Attr(15, 3));
  ExpectAttr(18, 25, 33, Attr(3, 3));
}

// The caller's name stops before the date, the high scorer's one blank
// before "Their Score"; names that fit their fields show whole.
TEST_F(InfoBoxTest, EachNameIsCutAtItsField) {
  for (size_t length : {22u, 23u, 24u, 25u, 30u}) {
    SCOPED_TRACE(length);
    door::DoorSession.UserName = std::string(length, 'N');
    records::Daily.Stats.TodayHighName.Assign(std::string(length, 'h'));
    DrawBoard();
    DrawInfoBox();
    std::string caller(std::min<size_t>(length, 23), 'N');
    std::string high(std::min<size_t>(length, 24), 'h');
    EXPECT_EQ(Text(23, 2, 27), " " + caller + std::string(24 - caller.size(), ' ') + "3");  // 3:07 pm from 27
    EXPECT_EQ(Text(21, 24, 61), " " + high + std::string(25 - high.size(), ' ') + "Their Score:");
  }
}

TEST_F(InfoBoxTest, OutsideTextsStayInTheirPlaces) {
  // A name as long as a drop file allows, and a high scorer's name from a
  // damaged stats file: neither may wrap (on row 23 that would scroll the
  // board) nor send a control byte.
  door::DoorSession.UserName = std::string(255, 'N');
  records::Daily.Stats.TodayHighName.Assign("Evil\x1b[2J\x07" + std::string(240, 'x'));
  DrawBoard();
  std::string top = Row(1);
  TakeSent();
  DrawInfoBox();
  std::string sent = TakeSent();
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(sent.find('\x07'), std::string::npos);
  EXPECT_EQ(Row(1), top);
  EXPECT_EQ(Text(21, 25, 33), "Evil?[2J?");
  EXPECT_EQ(Text(21, 34, 48), std::string(15, 'x'));
  EXPECT_EQ(Text(21, 49, 61), " Their Score:");
  EXPECT_EQ(Text(21, 79, 80), "\xB0\xB0");
  EXPECT_TRUE(IsShade(At(1, 22).Char));
  EXPECT_EQ(At(80, 23).Char, ' ');
  EXPECT_EQ(Text(23, 3, 26), std::string(23, 'N') + " ");
}

// ---- The message line ---------------------------------------------------------

TEST_F(BoardTest, AMessageIsCentredOnAClearedLine) {
  DrawBoard();
  ShowMessage("Calculating Totals...", 15);
  ShowMessage("BUSTED!!!", 3);
  // 9 long: it starts at 41 - 4.
  EXPECT_EQ(Row(10), std::string(36, ' ') + "BUSTED!!!");
  ExpectAttr(10, 37, 45, Attr(3, 0));
  ExpectAttr(10, 1, 79, Attr(3, 0));
}

// A message over another sends the cells where the two differ, in the
// colour only where the colour in use is not the message's.
TEST_F(BoardTest, AMessageOverAMessageSendsOnlyTheCellsThatDiffer) {
  struct Case {
    std::string_view From;
    int16_t FromColour;
    std::string_view To;
    int16_t ToColour;
    std::string Sent;
  };
  const std::vector<Case> cases = {
      {"Rolling Stop Dice...", 15, "Rolling Stop Dice...", 15, ""},
      {"Rolling Stop Dice...", 15, "Rolling Your Dice...", 15, "\x1b[10;39HYour"},
      {"Calculating Totals...", 15, "BUSTED!!!", 15, "\x1b[10;31H      BUSTED!!!      "},
      {"BUSTED!!!", 15, "BUSTED!!!", 3, "\x1b[10;37H" + Code(3, 0) + "BUSTED!!!"},
      {"", 15, "Quitting...", 11, "\x1b[10;36H" + Change(Attr(15, 0), Attr(11, 0)) + "Quitting..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " to " + std::string(c.To));
    DrawBoard();
    ShowMessage(c.From, c.FromColour);
    std::string sent = TakeSent();
    ShowMessage(c.To, c.ToColour);
    EXPECT_EQ(TakeSent(), c.Sent);
    sent += c.Sent;
    EXPECT_EQ(Row(10), util::CenterText(c.To));
    ExpectAttr(10, 1, 79, static_cast<uint8_t>(c.ToColour));
    EXPECT_TRUE(CallerSeesTheLocalScreen(sent));
  }
}

// The answer goes right after the question in its colour, also where the
// question showed already and nothing of it was sent.
TEST_F(BoardTest, TheAnswerFollowsTheQuestionInItsColour) {
  const PromptPiece question[] = {{3, "Again "}, {15, ": "}};
  DrawBoard();
  ShowQuestion(question, 27, 11);
  door::DoorWrite("Yes");
  TakeSent();
  ShowQuestion(question, 27, 11);
  EXPECT_EQ(TakeSent(), "\x1b[10;35H   \x1b[3D");  // the old answer blanked
  ShowQuestion(question, 27, 11);
  EXPECT_EQ(TakeSent(), "\x1b[10;35H");
  door::DoorWrite("No");
  EXPECT_EQ(Text(10, 27, 37), "Again : No ");
  ExpectAttr(10, 27, 32, Attr(3, 0));
  ExpectAttr(10, 33, 34, Attr(15, 0));
  ExpectAttr(10, 35, 36, Attr(11, 0));
}

// A message and a question each blank the line through column 79.
TEST_F(BoardTest, TheMessageLineIsClearedThroughColumnSeventyNine) {
  const PromptPiece question[] = {{15, "?"}};
  for (bool message : {true, false}) {
    SCOPED_TRACE(message ? "a message" : "a question");
    DrawBoard();
    host.Screen().GotoXY(1, 10);
    host.Screen().Write(std::string(80, '#'));
    if (message) {
      ShowMessage("", 15);
    } else {
      ShowQuestion(question, 1, 11);
    }
    EXPECT_EQ(Text(10, 1, 80), (message ? " " : "?") + std::string(78, ' ') + "#");
  }
}

}  // namespace
}  // namespace game
