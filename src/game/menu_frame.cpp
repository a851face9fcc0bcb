#include "game/menu_frame.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "door/door_output.h"
#include "door/host/host.h"
#include "util/console.h"
#include "util/frame_painter.h"

namespace game {

namespace {

constexpr char kPromptMark = '\xAF';  // »

constexpr uint8_t kKeyLetter = util::Attr(15, 3);
constexpr uint8_t kDash = util::Attr(8, 3);
constexpr uint8_t kLabel = util::Attr(0, 3);

// Columns of the frame and of the boxes' panels.
constexpr int kLeft = 21;
constexpr int kRight = 58;
constexpr int kPanelLeft = 26;
constexpr int kPanelRight = 52;
constexpr int kKeyColumn = 31;
constexpr int kDashColumn = 33;
constexpr int kLabelColumn = 35;
constexpr int kDividerColumn = 30;
constexpr int kPromptMarkColumn = 33;
constexpr int kPromptColumn = 36;

// Text from a column, cut where the box's right side begins.
void PutLabel(util::CellRow& row, int column, std::string_view text) {
  const int room = kPanelRight - 1 - column;
  if (room > 0) row.PutText(column, text.substr(0, static_cast<size_t>(room)), kLabel);
}

void PutItem(util::CellRow& row, const MenuRow& item) {
  if (item.Key == 0) {
    PutLabel(row, kDividerColumn, item.Label);
    return;
  }
  row.Put(kKeyColumn, item.Key, kKeyLetter);
  row.Put(kDashColumn, '-', kDash);
  PutLabel(row, kLabelColumn, item.Label);
}

// The rows with a label, one a line of the item box, in table order.
using Items = std::vector<const MenuRow*>;

Items ShownItems(std::span<const MenuRow> rows) {
  Items items;
  for (const MenuRow& row : rows) {
    if (!row.Label.empty()) items.push_back(&row);
  }
  return items;
}

util::CellRow ScreenRow(const MenuScreen& screen, const Items& items, int screenRow) {
  if (screenRow == 1) return util::BarRow(kLeft, kRight, util::kLowerHalf);
  if (screenRow == screen.BottomBarRow) return util::BarRow(kLeft, kRight, util::kUpperHalf);
  const util::PanelBox boxes[] = {{kPanelLeft, screen.ItemBoxTop, kPanelRight, screen.ItemBoxBottom},
                                  {kPanelLeft, screen.PromptRow - 1, kPanelRight, screen.PromptRow + 1}};
  util::CellRow row = util::FieldRow(kLeft, kRight);
  for (const util::PanelBox& box : boxes) {
    util::PutPanel(row, box, screenRow, kLabel);
    util::PutShadow(row, box, screenRow);
  }
  const int item = screenRow - screen.ItemBoxTop - 1;
  if (item >= 0 && screenRow < screen.ItemBoxBottom && static_cast<size_t>(item) < items.size()) {
    PutItem(row, *items[static_cast<size_t>(item)]);
  }
  if (screenRow == screen.PromptRow) row.Put(kPromptMarkColumn, kPromptMark, util::kLightEdge);
  return row;
}

std::string ScreenText(const MenuScreen& screen) {
  const Items items = ShownItems(screen.Rows);
  std::vector<util::CellRow> rows;
  for (int screenRow = 1; screenRow <= screen.BottomBarRow; ++screenRow) {
    rows.push_back(ScreenRow(screen, items, screenRow));
  }
  return util::AnsiRows(rows, util::RowColours::kCarried);
}

// The keys of the rows that have one.
std::string KeysOf(std::span<const MenuRow> rows) {
  std::string keys;
  for (const MenuRow& row : rows) {
    if (row.Key != 0) keys += row.Key;
  }
  return keys;
}

}  // namespace

void DrawMenuScreen(const MenuScreen& screen) {
  util::ClearScreen();
  door::DoorWrite(ScreenText(screen));
  door::DoorGotoXY(kPromptColumn, static_cast<int16_t>(screen.PromptRow));
}

void EchoChoice(std::string_view word) {
  util::SayLn(word);
  door::TheHost().Delay(kEchoDelayMs);
}

void RunMenu(const MenuScreen& screen) {
  const std::string keys = KeysOf(screen.Rows);
  for (;;) {
    DrawMenuScreen(screen);
    door::DoorSetColor(15, 3);
    char key = 0;
    util::GetChoice(keys, &key);
    // Every key taken came from a row, so the search finds it.
    const MenuRow& row = *std::ranges::find(screen.Rows, key, &MenuRow::Key);
    if (!row.Echo.empty()) EchoChoice(row.Echo);
    if (row.Action != nullptr) row.Action();
    if (row.EndsMenu) return;
  }
}

}  // namespace game
