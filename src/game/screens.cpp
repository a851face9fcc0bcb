#include "game/screens.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/local_ansi.h"
#include "game/board.h"
#include "game/visit.h"
#include "records/player_file.h"
#include "util/console.h"
#include "util/text_format.h"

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

constexpr uint8_t Paint(int foreground, int background) {
  return static_cast<uint8_t>(foreground | (background << 4));
}

constexpr uint8_t kBarEnd = Paint(15, 7);
constexpr uint8_t kBar = Paint(8, 7);
constexpr uint8_t kField = Paint(1, 0);
constexpr uint8_t kShadow = Paint(8, 0);
constexpr uint8_t kLightEdge = Paint(11, 3);
constexpr uint8_t kDarkEdge = Paint(0, 3);
constexpr uint8_t kLetters = Paint(15, 3);

// The title frame: bars on rows 1 and 13 from column 5 to 75, the cyan
// panel on rows 3 to 10 from column 11 to 69, its shadow two columns to the
// right and one row below.
constexpr int kLeft = 5;
constexpr int kRight = 75;
constexpr int kTopBarRow = 1;
constexpr int kBottomBarRow = 13;
constexpr int kPanelLeft = 11;
constexpr int kPanelRight = 69;
constexpr int kPanelTop = 3;
constexpr int kPanelBottom = 10;
constexpr int kShadowWidth = 2;
constexpr int kWidth = kRight - kLeft + 1;

// The product name in block letters, rows 4 to 8 from column 21: a capital
// Z the height of the panel and the rest in small capitals, leaving row 5
// free for the line beside the Z's top.
//   ╒═════╗
//       ╔═╝
//     ╔═╝    ╔══  ╔═╦═╗  ╔═╗   ╔══╗  ╥  ═╦═
//   ╔═╝      ╠═   ║ ║ ║  ╠═╩╗  ╠═╦╝  ║   ║
//   ╚═════╛  ╚══  ╨ ╨ ╨  ╚══╝  ╨ ╚═  ╨   ╨
constexpr int kLettersColumn = 21;
constexpr int kLettersRow = 4;
constexpr std::string_view kBlockLetters[] = {
    "\xD5\xCD\xCD\xCD\xCD\xCD\xBB",
    "    \xC9\xCD\xBC",
    "  \xC9\xCD\xBC    \xC9\xCD\xCD  \xC9\xCD\xCB\xCD\xBB  \xC9\xCD\xBB   \xC9\xCD\xCD\xBB  \xD2  \xCD\xCB\xCD",
    "\xC9\xCD\xBC      \xCC\xCD   \xBA \xBA \xBA  \xCC\xCD\xCA\xBB  \xCC\xCD\xCB\xBC  \xBA   \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xBE  \xC8\xCD\xCD  \xD0 \xD0 \xD0  \xC8\xCD\xCD\xBC  \xD0 \xC8\xCD  \xD0   \xD0",
};

struct TitleText {
  int Column;
  int Row;
  std::string_view Text;
};

constexpr TitleText kTitleTexts[] = {
    {35, 5, "The dice game of guts and greed"},
    {24, 9, "A BBS door by the Zembrit crew, (c) 1994"},
    {61, 7, VersionText},
};

constexpr int kDiceRow = 15;
constexpr int kDiceColumns[6] = {5, 17, 29, 41, 53, 65};

constexpr std::string_view kFarewellCredit = "by the Zembrit crew - thanks for playing!";
constexpr int kRuleLength = 50;

struct Cell {
  char Glyph;
  uint8_t Attr;
};

using Row = std::array<Cell, kWidth>;

void Put(Row& row, int column, Cell cell) {
  if (column >= kLeft && column <= kRight) row[static_cast<size_t>(column - kLeft)] = cell;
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

// Top and left edges light, right and bottom dark, as on the menus.
void PutPanel(Row& row, int screenRow) {
  const bool top = screenRow == kPanelTop;
  const bool bottom = screenRow == kPanelBottom;
  Put(row, kPanelLeft, {' ', kLightEdge});
  Put(row, kPanelRight, {' ', kLightEdge});
  char left = top ? kTopLeft : bottom ? kBottomLeft : kVertical;
  char right = top ? kTopRight : bottom ? kBottomRight : kVertical;
  Cell inside = top ? Cell{kHorizontal, kLightEdge} : bottom ? Cell{kHorizontal, kDarkEdge} : Cell{' ', kLetters};
  Put(row, kPanelLeft + 1, {left, kLightEdge});
  for (int column = kPanelLeft + 2; column <= kPanelRight - 2; ++column) Put(row, column, inside);
  Put(row, kPanelRight - 1, {right, kDarkEdge});
}

void PutShadow(Row& row, int screenRow) {
  if (screenRow > kPanelTop && screenRow <= kPanelBottom + 1) {
    for (int i = 1; i <= kShadowWidth; ++i) Put(row, kPanelRight + i, {kDoubleCross, kShadow});
  }
  if (screenRow == kPanelBottom + 1) {
    for (int column = kPanelLeft + kShadowWidth; column <= kPanelRight; ++column) {
      Put(row, column, {kDoubleCross, kShadow});
    }
  }
}

void PutLetters(Row& row, int screenRow) {
  const int line = screenRow - kLettersRow;
  if (line < 0 || line >= static_cast<int>(std::size(kBlockLetters))) return;
  int column = kLettersColumn;
  for (char glyph : kBlockLetters[line]) Put(row, column++, {glyph, kLetters});
}

Row TitleRow(int screenRow) {
  if (screenRow == kTopBarRow) return Bar(kLowerHalf);
  if (screenRow == kBottomBarRow) return Bar(kUpperHalf);
  Row row = FieldRow();
  if (screenRow >= kPanelTop && screenRow <= kPanelBottom) PutPanel(row, screenRow);
  PutShadow(row, screenRow);
  PutLetters(row, screenRow);
  return row;
}

// The frame as ANSI lines: a move to column 5, then runs of one colour.
std::string TitleFrameText() {
  std::string text;
  int attr = -1;
  for (int screenRow = kTopBarRow; screenRow <= kBottomBarRow; ++screenRow) {
    if (screenRow > kTopBarRow) text += "\r\n";
    text += "\x1b[" + std::to_string(kLeft - 1) + "C";
    for (const Cell& cell : TitleRow(screenRow)) {
      if (cell.Attr != attr) {
        text += door::AnsiColorCode(cell.Attr);
        attr = cell.Attr;
      }
      text += cell.Glyph;
    }
  }
  return text + "\x1b[0m\x1b[255D";
}

// Light grey, on the sysop's screen only.
void LocalLine(std::string_view label, int32_t value) {
  door::LocalAnsiWrite(std::string(label) + util::IntToText(value) + "\r\n");
}

void Rule() {
  util::ColorDarkGray();
  util::SayLnRepeat("\xC4", kRuleLength);  // ─
}

}  // namespace

bool CheckAnsi() {
  if (door::DoorSession.AnsiEnabled) {
    ContinueVisit = true;
    return true;
  }
  ContinueVisit = false;
  util::ClearScreen();
  util::NewLines(3);
  util::SayLn(util::CenterText("I'm sorry, you MUST have Ansi to play Zembrit!"));
  util::SayLn(util::CenterText("If possible, change your setup in the BBS to Ansi and"));
  util::SayLn(util::CenterText("re-enter the door"));
  util::NewLines(2);
  util::SayRepeat(" ", 33);
  util::Pause();
  return false;
}

void ShowStartupInfo() {
  records::CountPlayers();
  door::LocalSetColor(7, 0);
  LocalLine("Comport                   : ", door::DoorSession.ComPort);
  LocalLine("Locked Port Rate          : ", door::DoorSession.LockedRate);
  LocalLine("Total Players in DataBase : ", records::Players.PlayerCount);
}

void ShowTitle() {
  util::ClearScreen();
  door::DoorWrite(TitleFrameText());
  for (int face = 1; face <= 6; ++face) DrawDie(face, kDiceColumns[face - 1], kDiceRow);
  door::DoorSetColor(11, 3);
  for (const TitleText& text : kTitleTexts) {
    door::DoorGotoXY(static_cast<int16_t>(text.Column), static_cast<int16_t>(text.Row));
    util::Say(text.Text);
  }
  door::DoorGotoXY(33, 22);
  util::Pause();
}

void ShowFarewell() {
  util::NewLines(2);
  Rule();
  util::ColorCyan();
  util::Say(std::string(ProductName) + " ");
  util::ColorLightCyan();
  util::Say(std::string(VersionText) + " ");
  util::ColorCyan();
  util::SayLn(kFarewellCredit);
  util::Say("Compiled ");
  util::ColorWhite();
  util::Say(": ");
  util::ColorLightCyan();
  util::SayLn(CompileDate);
  Rule();
  util::NewLines(2);
}

}  // namespace game
