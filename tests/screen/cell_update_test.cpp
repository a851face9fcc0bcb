// Cells put on both screens by what differs from the local screen: the
// bytes the caller receives for each choice (nothing, a cell, the cells
// between sent again, a step, a position, a colour), read back from the
// caller's stream and both screens.
#include "screen/cell_update.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "door/door_output.h"
#include "support/door_fixture.h"

namespace screen {
namespace {

constexpr uint8_t kGrey = Attr(7, 0);
constexpr uint8_t kRed = Attr(4, 0);
constexpr uint8_t kBlueOnCyan = Attr(1, 3);

std::string Code(uint8_t attr) { return door::AnsiColorCode(attr); }

// The change from grey, the colour the shown text leaves in use.
std::string FromGrey(uint8_t attr) { return door::AnsiColorChange(kGrey, attr); }

struct Text {
  int Column;
  std::string_view Glyphs;
  uint8_t Attr;
};

CellRow RowOf(const std::vector<Text>& texts) {
  CellRow row(1, kScreenColumns);
  for (const Text& text : texts) row.PutText(text.Column, text.Glyphs, text.Attr);
  return row;
}

class CellUpdateTest : public door::DoorTest {
 protected:
  CellUpdateTest() { CallerAt(2400); }

  // Row 5 showing this text in grey from column 1, grey the colour in use.
  void Show(std::string_view text) {
    door::DoorClearScreen();
    door::DoorGotoXY(1, 5);
    door::DoorSetColor(7, 0);
    door::DoorWrite(text);
    Take();
  }
  // What the caller received since the last look; all of it is kept.
  std::string Take() {
    std::string sent = TakeSent();
    all_ += sent;
    return sent;
  }
  ::testing::AssertionResult BothScreensAlike() { return CallerSeesTheLocalScreen(all_); }

 private:
  std::string all_;
};

TEST_F(CellUpdateTest, OnlyTheCellsThatDifferAreSentByTheShortestWay) {
  struct Case {
    const char* Name;
    std::string_view Shown;
    std::vector<Text> Wanted;
    std::string Sent;
    std::string_view After;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"the same text", "abc", {{1, "abc", kGrey}}, "", "abc"},
      {"one cell", "abcdef", {{1, "abXdef", kGrey}}, "\x1b[5;3HX", "abXdef"},
      {"the cells between sent again", "abcdef", {{1, "aXcYef", kGrey}}, "\x1b[5;2HXcY", "aXcYef"},
      {"a step over more of them", "abcdefghij", {{2, "X", kGrey}, {9, "Y", kGrey}}, "\x1b[5;2HX\x1b[6CY",
       "aXcdefghYj"},
      {"a blank of another foreground", "a b", {{2, " ", kRed}}, "", "a b"},
      {"a blank of another background", "a b", {{2, " ", kBlueOnCyan}}, "\x1b[5;2H" + FromGrey(kBlueOnCyan) + " ",
       "a b"},
      {"one colour for a run", "abcd", {{1, "ABCD", kRed}}, "\x1b[5;1H" + FromGrey(kRed) + "ABCD", "ABCD"},
      {"a step over a cell of another colour", "abc", {{1, "X", kRed}, {3, "Y", kRed}},
       "\x1b[5;1H" + FromGrey(kRed) + "X\x1b[CY", "XbY"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Shown);
    CellUpdate update;
    update.Put(5, RowOf(c.Wanted));
    EXPECT_EQ(Take(), c.Sent);
    EXPECT_EQ(Row(5), c.After);
    EXPECT_TRUE(BothScreensAlike());
  }
}

// From one row to the next the cursor steps when that is shorter than its
// position, up or down and then left or right, or up or down and over the
// cells before the place sent again.
TEST_F(CellUpdateTest, TheCursorStepsToAnotherRowWhenThatIsShorter) {
  Show("");
  CellUpdate update;
  update.Put(12, RowOf({{20, "a", kGrey}}));
  update.Put(13, RowOf({{21, "b", kGrey}}));
  update.Put(14, RowOf({{15, "c", kGrey}}));
  update.Put(15, RowOf({{18, "e", kGrey}}));
  update.Put(12, RowOf({{22, "d", kGrey}}));
  EXPECT_EQ(Take(), "\x1b[12;20Ha\x1b[Bb\x1b[B\x1b[7Dc\x1b[B  e\x1b[3A a d");
  EXPECT_TRUE(BothScreensAlike());
}

// The PC's cursor wraps when the last column is written, a terminal's
// waits: a step from there would part the two, so the next place is
// reached by its position. The last column of the window's last row,
// where the PC would scroll the window, is not written at all.
TEST_F(CellUpdateTest, AfterTheLastColumnTheCursorIsPlacedAndTheCornerIsLeft) {
  Show("");
  const std::string top = Row(1);
  CellUpdate update;
  update.Put(5, RowOf({{80, "z", kGrey}}));
  update.Put(6, RowOf({{80, "y", kGrey}}));
  update.Put(23, RowOf({{79, "xw", kGrey}}));
  update.Put(24, RowOf({{1, "v", kGrey}}));  // below the window
  EXPECT_EQ(Take(), "\x1b[5;80Hz\x1b[6;80Hy\x1b[23;79Hx");
  EXPECT_EQ(Row(1), top);
  EXPECT_EQ(At(80, 23).Char, ' ');
  EXPECT_EQ(At(1, 24).Char, ' ');
  EXPECT_TRUE(BothScreensAlike());
}

// The cursor and the colour for what comes next, sent only when the
// screens are not there already; a new update knows no cursor yet.
TEST_F(CellUpdateTest, TheCursorAndColourAreSentOnlyWhenNeeded) {
  Show("");
  CellUpdate update;
  update.Put(5, RowOf({{1, "ab", kRed}}));
  Take();
  update.MoveTo(3, 5);
  update.UseColour(kRed);
  EXPECT_EQ(Take(), "");
  update.MoveTo(1, 5);
  update.UseColour(kGrey);
  EXPECT_EQ(Take(), "\x1b[2D" + door::AnsiColorChange(kRed, kGrey));
  CellUpdate another;
  another.MoveTo(1, 5);
  EXPECT_EQ(Take(), "\x1b[5;1H");
}

// A colour the local screen was given alone is not taken for the caller's.
TEST_F(CellUpdateTest, AColourSetLocallyAloneIsSentAgain) {
  Show("ab");
  door::LocalSetColor(7, 0);
  CellUpdate update;
  update.Put(5, RowOf({{1, "X", kGrey}}));
  EXPECT_EQ(Take(), "\x1b[5;1H" + Code(kGrey) + "X");
  EXPECT_TRUE(BothScreensAlike());
}

}  // namespace
}  // namespace screen
