// Painted rows as the ANSI text the caller receives: skips over cells left
// alone, colour codes only on a change, line ends between rows and the
// position of the row after one that fills the last column.
#include "screen/frame_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_output.h"

namespace screen {
namespace {

constexpr uint8_t kRed = Attr(4, 0);
constexpr uint8_t kBlueOnCyan = Attr(1, 3);
constexpr std::string_view kEnd = "\x1b[0m\x1b[255D";

std::string Code(uint8_t attr) { return door::AnsiColorCode(attr); }

CellRow FullRow(char glyph, uint8_t attr) {
  CellRow row(1, kScreenColumns);
  row.Fill(glyph, attr);
  return row;
}

TEST(FramePainterTest, PaintingStaysInsideTheRowsColumns) {
  CellRow row(5, 8);
  EXPECT_EQ(row.PutText(3, "abcdefgh", kRed), 11);
  row.Put(9, 'x', kRed);
  std::vector<CellRow> rows{row};
  EXPECT_EQ(AnsiRows(rows, RowColours::kCarried), "\x1b[4C" + Code(kRed) + "cdef" + std::string(kEnd));
}

TEST(FramePainterTest, CellsLeftAloneAreSkippedAndNothingFollowsTheLastPaintedOne) {
  CellRow row(1, kScreenColumns);
  row.Put(2, 'a', kRed);
  row.Put(6, 'b', kRed);
  row.Put(7, 'c', kBlueOnCyan);
  std::vector<CellRow> rows{row, CellRow(1, kScreenColumns)};
  EXPECT_EQ(AnsiRows(rows, RowColours::kCarried),
            "\x1b[1C" + Code(kRed) + "a\x1b[3Cb" + Code(kBlueOnCyan) + "c\r\n" + std::string(kEnd));
}

TEST(FramePainterTest, AColourCarriesIntoTheNextRowOrIsSentAgain) {
  CellRow row(1, 3);
  row.Fill('-', kRed);
  std::vector<CellRow> rows{row, row};
  EXPECT_EQ(AnsiRows(rows, RowColours::kCarried), Code(kRed) + "---\r\n---" + std::string(kEnd));
  EXPECT_EQ(AnsiRows(rows, RowColours::kRestated), Code(kRed) + "---\r\n" + Code(kRed) + "---" + std::string(kEnd));
}

// Placed at its first painted column, or at column 1 when it has none, so
// that the line end after it starts from there.
TEST(FramePainterTest, TheRowAfterAFullRowIsPlacedByItsPosition) {
  CellRow gapped(1, kScreenColumns);
  gapped.Put(3, 'x', kRed);
  std::vector<CellRow> rows{FullRow('=', kRed), gapped, FullRow('=', kRed), CellRow(1, kScreenColumns), gapped};
  const std::string full(kScreenColumns, '=');
  EXPECT_EQ(AnsiRows(rows, RowColours::kCarried),
            Code(kRed) + full + "\x1b[2;3Hx\r\n" + full + "\x1b[4;1H\r\n\x1b[2Cx" + std::string(kEnd));
}

}  // namespace
}  // namespace screen
