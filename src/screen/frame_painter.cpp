#include "screen/frame_painter.h"

#include <algorithm>

#include "door/door_output.h"

namespace screen {

namespace {

constexpr uint8_t kBarEnd = Attr(15, 7);
constexpr uint8_t kBar = Attr(8, 7);
constexpr uint8_t kField = Attr(1, 0);
constexpr uint8_t kFrameShadow = Attr(8, 0);
constexpr uint8_t kDarkEdge = Attr(0, 3);
constexpr int kShadowColumns = 2;

int LastPainted(const CellRow& row) {
  int last = kScreenColumns;
  while (last >= 1 && !row.At(last).Painted) --last;
  return last;
}

// Column 1 for a row with nothing painted.
int FirstPainted(const CellRow& row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (row.At(column).Painted) return column;
  }
  return 1;
}

// One row from a column on: the cells up to the last painted one, a skip
// over each run of cells left alone.
void AppendRow(std::string& text, const CellRow& row, int from, int& attr) {
  const int last = LastPainted(row);
  int skipped = 0;
  for (int column = from; column <= last; ++column) {
    const FrameCell cell = row.At(column);
    if (!cell.Painted) {
      ++skipped;
      continue;
    }
    if (skipped > 0) text += "\x1b[" + std::to_string(skipped) + "C";
    skipped = 0;
    if (cell.Attr != attr) {
      text += door::AnsiColorCode(cell.Attr);
      attr = cell.Attr;
    }
    text += cell.Glyph;
  }
}

}  // namespace

CellRow::CellRow(int first, int last) : first_(std::max(first, 1)), last_(std::min(last, kScreenColumns)) {}

void CellRow::Put(int column, char glyph, uint8_t attr) {
  if (column >= first_ && column <= last_) cells_[static_cast<size_t>(column - 1)] = {glyph, attr, true};
}

int CellRow::PutText(int column, std::string_view text, uint8_t attr) {
  for (char glyph : text) Put(column++, glyph, attr);
  return column;
}

void CellRow::Fill(char glyph, uint8_t attr) {
  for (int column = first_; column <= last_; ++column) Put(column, glyph, attr);
}

FrameCell CellRow::At(int column) const {
  if (column < 1 || column > kScreenColumns) return {};
  return cells_[static_cast<size_t>(column - 1)];
}

CellRow BarRow(int left, int right, char half) {
  CellRow row(left, right);
  row.Fill(half, kBar);
  row.Put(left, ' ', kBarEnd);
  row.Put(right, ' ', kBar);
  return row;
}

CellRow FieldRow(int left, int right) {
  CellRow row(left, right);
  row.Fill(kDoubleCross, kField);
  row.Put(left, ' ', kBar);
  row.Put(left + 1, kLeftHalf, kBar);
  row.Put(right - 1, kRightHalf, kBar);
  row.Put(right, ' ', kBar);
  return row;
}

void PutPanel(CellRow& row, const PanelBox& box, int screenRow, uint8_t inside) {
  if (screenRow < box.Top || screenRow > box.Bottom) return;
  const bool top = screenRow == box.Top;
  const bool bottom = screenRow == box.Bottom;
  row.Put(box.Left, ' ', kLightEdge);
  row.Put(box.Right, ' ', kLightEdge);
  const char left = top ? kTopLeft : bottom ? kBottomLeft : kVertical;
  const char right = top ? kTopRight : bottom ? kBottomRight : kVertical;
  const FrameCell middle = top      ? FrameCell{kHorizontal, kLightEdge}
                           : bottom ? FrameCell{kHorizontal, kDarkEdge}
                                    : FrameCell{' ', inside};
  row.Put(box.Left + 1, left, kLightEdge);
  for (int column = box.Left + 2; column <= box.Right - 2; ++column) row.Put(column, middle.Glyph, middle.Attr);
  row.Put(box.Right - 1, right, kDarkEdge);
}

void PutShadow(CellRow& row, const PanelBox& box, int screenRow) {
  if (screenRow > box.Top && screenRow <= box.Bottom + 1) {
    for (int i = 1; i <= kShadowColumns; ++i) row.Put(box.Right + i, kDoubleCross, kFrameShadow);
  }
  if (screenRow == box.Bottom + 1) {
    for (int column = box.Left + kShadowColumns; column <= box.Right; ++column) {
      row.Put(column, kDoubleCross, kFrameShadow);
    }
  }
}

std::string AnsiRows(std::span<const CellRow> rows, RowColours colours) {
  std::string text;
  int attr = -1;  // not known: the first painted cell sets its colour
  bool afterFullRow = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    int from = 1;
    if (afterFullRow) {
      from = FirstPainted(rows[i]);
      text += "\x1b[" + std::to_string(i + 1) + ";" + std::to_string(from) + "H";
    } else if (i > 0) {
      text += "\r\n";
    }
    if (colours == RowColours::kRestated) attr = -1;
    AppendRow(text, rows[i], from, attr);
    afterFullRow = LastPainted(rows[i]) == kScreenColumns;
  }
  return text + "\x1b[0m\x1b[255D";
}

}  // namespace screen
