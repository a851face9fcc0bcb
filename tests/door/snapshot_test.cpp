#include "door/snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_output.h"
#include "door/door_session.h"
#include "screen_test_support.h"

namespace door {
namespace {

class SnapshotTest : public ScreenTest {
 protected:
  // A screen of two coloured texts and the caller's cursor left somewhere
  // in the middle, in a colour of its own.
  void PaintAScreen() {
    DoorSetColor(14, 1);
    DoorGotoXY(3, 2);
    DoorWrite("Zembrit");
    DoorSetColor(10, 0);
    DoorGotoXY(70, 23);
    DoorWrite("last row");
    DoorSetColor(12, 4);
    DoorGotoXY(40, 12);
  }

  ScreenSnapshot Snapshot() {
    ScreenSnapshot snapshot;
    SaveScreenRect(1, 1, 80, 25, snapshot);
    return snapshot;
  }
};

TEST_F(SnapshotTest, ARectangleIsPackedRowByRowAndComesBackExactly) {
  PaintAScreen();
  TextScreen before = host.Screen();
  TakeSent();

  std::vector<Cell> saved(3 * 5);  // columns 2-6, rows 2-4
  SaveScreenRect(2, 2, 6, 4, saved);
  EXPECT_EQ(saved[0], before.At(2, 2));
  EXPECT_EQ(saved[1], (Cell{'Z', 0x1E}));
  EXPECT_EQ(saved[5], before.At(2, 3));  // the second row follows without a gap
  EXPECT_EQ(saved[14], before.At(6, 4));

  host.Screen().SetAttr(0x4F);
  host.Screen().ClearWindow();
  host.Screen().GotoXY(9, 9);
  RestoreScreenRect(2, 2, 6, 4, saved);
  for (int row = 2; row <= 4; ++row) {
    for (int column = 2; column <= 6; ++column) EXPECT_EQ(host.Screen().At(column, row), before.At(column, row));
  }
  EXPECT_EQ(host.Screen().At(7, 2), (Cell{' ', 0x4F}));  // outside the rectangle: untouched
  EXPECT_EQ(host.Screen().CursorX(), 9);
  EXPECT_EQ(host.Screen().CursorY(), 9);
  EXPECT_EQ(host.Screen().Attr(), 0x4F);
  EXPECT_EQ(TakeSent(), "");  // the caller is told nothing
}

TEST_F(SnapshotTest, TheWholeScreenRoundTripsStatusRowsIncluded) {
  PaintAScreen();
  DrawStatusLine(true);
  TextScreen before = host.Screen();
  ScreenSnapshot snapshot = Snapshot();

  host.Screen().SetWindow({1, 1, 80, 25});
  host.Screen().SetAttr(0x70);
  host.Screen().ClearWindow();
  host.Screen().SetWindow({1, 1, 80, 23});
  RestoreScreenRect(1, 1, 80, 25, snapshot);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(host.Screen().RowText(row), before.RowText(row)) << row;
  EXPECT_EQ(host.Screen().At(3, 2).Attr, 0x1E);
  EXPECT_EQ(host.Screen().At(2, 25).Attr, 0x70);
}

TEST_F(SnapshotTest, RectanglesOffTheScreenOrLargerThanTheBufferCopyOnlyWhatFits) {
  PaintAScreen();
  TextScreen before = host.Screen();
  const Cell marker{'#', 0x12};
  struct Case {
    const char* Name;
    int Left, Top, Right, Bottom;
  };
  const Case cases[] = {
      {"column 0", 0, 1, 5, 1},      {"row 26", 1, 20, 5, 26},         {"column 81", 78, 1, 81, 1},
      {"right of left", 6, 1, 5, 1}, {"bottom above top", 1, 4, 5, 3},
  };
  for (const Case& c : cases) {
    std::vector<Cell> buffer(200, marker);
    SaveScreenRect(c.Left, c.Top, c.Right, c.Bottom, buffer);
    EXPECT_EQ(buffer[0], marker) << c.Name;
    RestoreScreenRect(c.Left, c.Top, c.Right, c.Bottom, buffer);
  }
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(host.Screen().RowText(row), before.RowText(row)) << row;

  std::vector<Cell> small(3, marker);
  SaveScreenRect(3, 2, 9, 2, small);  // seven cells into three
  EXPECT_EQ(small[0].Char, 'Z');
  EXPECT_EQ(small[2].Char, 'm');
  std::vector<Cell> patch(2, marker);
  RestoreScreenRect(1, 1, 80, 1, patch);  // two cells for a row of eighty
  EXPECT_EQ(host.Screen().At(2, 1), marker);
  EXPECT_EQ(host.Screen().At(3, 1), before.At(3, 1));
}

// Rows 2 to 23 of a blank screen as the replay sends them to an ANSI caller:
// each placed, row 23 only up to column 78.
std::string PlacedBlankRows(int from) {
  std::string rows;
  for (int row = from; row <= 23; ++row) {
    rows += "\x1b[" + std::to_string(row) + ";1H" + std::string(row == 23 ? 78 : 80, ' ');
  }
  return rows;
}

TEST_F(SnapshotTest, ReplaySendsEachColourChangeOnceAndPlacesEachRow) {
  CallerAt(2400);
  ScreenSnapshot snapshot;
  snapshot.fill(Cell{' ', 0x07});
  snapshot[0] = Cell{'A', 0x1E};
  snapshot[1] = Cell{'B', 0x1E};
  snapshot[80] = Cell{'C', 0x07};
  snapshot[22 * 80 + 78] = Cell{'x', 0x4F};  // columns 79-80 of row 23 are never sent
  ReplayScreen(snapshot);
  EXPECT_EQ(TakeSent(), "\x1b[0;1;33;44mAB\x1b[0;37;40m" + std::string(78, ' ') + "\x1b[2;1HC" + std::string(79, ' ') +
                            PlacedBlankRows(3));
}

TEST_F(SnapshotTest, ReplayStartsWithoutAColourForBlackOnBlackAndDropsTheEscapeGlyph) {
  CallerAt(2400);
  ScreenSnapshot snapshot;
  snapshot.fill(Cell{' ', 0x00});
  snapshot[0] = Cell{27, 0x00};
  snapshot[1] = Cell{'c', 0x00};  // ESC c would reset the caller's terminal
  ReplayScreen(snapshot);
  EXPECT_EQ(TakeSent(), " c" + std::string(78, ' ') + PlacedBlankRows(2));
}

TEST_F(SnapshotTest, ACallerWithoutAnsiGetsOnlyTheCharacters) {
  PaintAScreen();
  ScreenSnapshot snapshot = Snapshot();
  std::string expected;
  for (int row = 1; row <= 22; ++row) expected += host.Screen().RowText(row);
  expected += host.Screen().RowText(23).substr(0, 78);
  DoorSession.AnsiEnabled = false;
  CallerAt(2400);
  ReplayScreen(snapshot);
  EXPECT_EQ(TakeSent(), expected);
}

// On a terminal of 80 columns and on one of 132, which does not wrap at
// column 80.
TEST_F(SnapshotTest, ClearAndReplayRepaintBothScreens) {
  CallerAt(2400);
  PaintAScreen();
  TextScreen before = host.Screen();
  ScreenSnapshot snapshot = Snapshot();
  TakeSent();
  DoorWrite("\x0cSomething else");
  DoorClearScreen();
  ReplayScreen(snapshot);
  std::string sent = TakeSent();
  for (int width : {80, 132}) {
    SCOPED_TRACE(width);
    support::CallerTerminal caller(BoardTerminal(width));
    caller.Receive(sent);
    for (int row = 1; row <= 23; ++row) {
      int columns = row == 23 ? 78 : 80;
      for (int column = 1; column <= columns; ++column) {
        EXPECT_EQ(host.Screen().At(column, row), before.At(column, row)) << column << "," << row;
        EXPECT_EQ(caller.Attr(column, row), before.At(column, row).Attr) << column << "," << row;
      }
      EXPECT_EQ(caller.Row(row), Cp437ToUtf8(RowOf(before, row))) << row;
    }
  }
}

}  // namespace
}  // namespace door
