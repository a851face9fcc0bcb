#include "game/menu_frame.h"

#include <array>
#include <cstdint>
#include <string>

#include "door/door_output.h"
#include "util/console.h"

namespace game {

namespace {

// Code page 437 glyphs of the frame.
constexpr char kLowerHalf = '\xDC';    // ▄
constexpr char kUpperHalf = '\xDF';    // ▀
constexpr char kLeftHalf = '\xDD';     // ▌
constexpr char kRightHalf = '\xDE';    // ▐
constexpr char kDoubleCross = '\xCE';  // ╬
constexpr char kTopLeft = '\xDA';      // ┌
constexpr char kTopRight = '\xBF';     // ┐
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘
constexpr char kHorizontal = '\xC4';   // ─
constexpr char kVertical = '\xB3';     // │
constexpr char kPromptMark = '\xAF';   // »

constexpr uint8_t Paint(int foreground, int background) {
  return static_cast<uint8_t>(foreground | (background << 4));
}

constexpr uint8_t kBarEnd = Paint(15, 7);
constexpr uint8_t kBar = Paint(8, 7);
constexpr uint8_t kField = Paint(1, 0);
constexpr uint8_t kShadow = Paint(8, 0);
constexpr uint8_t kLightEdge = Paint(11, 3);
constexpr uint8_t kDarkEdge = Paint(0, 3);
constexpr uint8_t kKeyLetter = Paint(15, 3);
constexpr uint8_t kDash = Paint(8, 3);
constexpr uint8_t kLabel = Paint(0, 3);

// Columns of the frame. The cyan panel of each box is a blank either side
// of its single-line box; its shadow falls two columns right, one row down.
constexpr int kLeft = 21;
constexpr int kRight = 58;
constexpr int kPanelLeft = 26;
constexpr int kPanelRight = 52;
constexpr int kShadowWidth = 2;
constexpr int kKeyColumn = 31;
constexpr int kDashColumn = 33;
constexpr int kLabelColumn = 35;
constexpr int kDividerColumn = 30;
constexpr int kPromptMarkColumn = 33;
constexpr int kPromptColumn = 36;
constexpr int kWidth = kRight - kLeft + 1;

struct Cell {
  char Glyph;
  uint8_t Attr;
};

using Row = std::array<Cell, kWidth>;

struct Box {
  int Top;
  int Bottom;
};

void Put(Row& row, int column, Cell cell) {
  if (column >= kLeft && column <= kRight) row[static_cast<size_t>(column - kLeft)] = cell;
}

// Text from a column, cut where the box's right side begins.
void PutText(Row& row, int column, std::string_view text, uint8_t attr) {
  for (char glyph : text) {
    if (column >= kPanelRight - 1) return;
    Put(row, column++, {glyph, attr});
  }
}

Row Bar(char half) {
  Row row;
  row.fill({half, kBar});
  Put(row, kLeft, {' ', kBarEnd});
  Put(row, kRight, {' ', kBar});
  return row;
}

Row FieldRow() {
  Row row;
  row.fill({kDoubleCross, kField});
  Put(row, kLeft, {' ', kBar});
  Put(row, kLeft + 1, {kLeftHalf, kBar});
  Put(row, kRight - 1, {kRightHalf, kBar});
  Put(row, kRight, {' ', kBar});
  return row;
}

// One row of a box's panel: top and left edges light, right and bottom dark.
void PutPanel(Row& row, const Box& box, int screenRow) {
  const bool top = screenRow == box.Top;
  const bool bottom = screenRow == box.Bottom;
  Put(row, kPanelLeft, {' ', kLightEdge});
  Put(row, kPanelRight, {' ', kLightEdge});
  char left = top ? kTopLeft : bottom ? kBottomLeft : kVertical;
  char right = top ? kTopRight : bottom ? kBottomRight : kVertical;
  Cell inside = top ? Cell{kHorizontal, kLightEdge} : bottom ? Cell{kHorizontal, kDarkEdge} : Cell{' ', kLabel};
  Put(row, kPanelLeft + 1, {left, kLightEdge});
  for (int column = kPanelLeft + 2; column <= kPanelRight - 2; ++column) Put(row, column, inside);
  Put(row, kPanelRight - 1, {right, kDarkEdge});
}

void PutShadow(Row& row, const Box& box, int screenRow) {
  if (screenRow > box.Top && screenRow <= box.Bottom + 1) {
    for (int i = 1; i <= kShadowWidth; ++i) Put(row, kPanelRight + i, {kDoubleCross, kShadow});
  }
  if (screenRow == box.Bottom + 1) {
    for (int column = kPanelLeft + kShadowWidth; column <= kPanelRight; ++column) {
      Put(row, column, {kDoubleCross, kShadow});
    }
  }
}

void PutItem(Row& row, const MenuItem& item) {
  if (item.Key == 0) {
    PutText(row, kDividerColumn, item.Label, kLabel);
    return;
  }
  Put(row, kKeyColumn, {item.Key, kKeyLetter});
  Put(row, kDashColumn, {'-', kDash});
  PutText(row, kLabelColumn, item.Label, kLabel);
}

Row ScreenRow(const MenuScreen& screen, int screenRow) {
  if (screenRow == 1) return Bar(kLowerHalf);
  if (screenRow == screen.BottomBarRow) return Bar(kUpperHalf);
  const Box boxes[] = {{screen.ItemBoxTop, screen.ItemBoxBottom},
                       {screen.PromptRow - 1, screen.PromptRow + 1}};
  Row row = FieldRow();
  for (const Box& box : boxes) {
    if (screenRow >= box.Top && screenRow <= box.Bottom) PutPanel(row, box, screenRow);
    PutShadow(row, box, screenRow);
  }
  const int item = screenRow - screen.ItemBoxTop - 1;
  if (item >= 0 && screenRow < screen.ItemBoxBottom && static_cast<size_t>(item) < screen.Items.size()) {
    PutItem(row, screen.Items[static_cast<size_t>(item)]);
  }
  if (screenRow == screen.PromptRow) Put(row, kPromptMarkColumn, {kPromptMark, kLightEdge});
  return row;
}

// A row as one ANSI line: a move to the frame's first column, then runs of
// one colour, the colour sent only when it changes.
void AppendRow(std::string& text, const Row& row, int& attr) {
  text += "\x1b[" + std::to_string(kLeft - 1) + "C";
  for (const Cell& cell : row) {
    if (cell.Attr != attr) {
      text += door::AnsiColorCode(cell.Attr);
      attr = cell.Attr;
    }
    text += cell.Glyph;
  }
}

std::string ScreenText(const MenuScreen& screen) {
  std::string text;
  int attr = -1;
  for (int screenRow = 1; screenRow <= screen.BottomBarRow; ++screenRow) {
    if (screenRow > 1) text += "\r\n";
    AppendRow(text, ScreenRow(screen, screenRow), attr);
  }
  return text + "\x1b[0m\x1b[255D";
}

}  // namespace

void DrawMenuScreen(const MenuScreen& screen) {
  util::ClearScreen();
  door::DoorWrite(ScreenText(screen));
  door::DoorGotoXY(kPromptColumn, static_cast<int16_t>(screen.PromptRow));
}

}  // namespace game
