#include "game/screens.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/local_ansi.h"
#include "game/board.h"
#include "game/visit.h"
#include "records/player_file.h"
#include "screen/console.h"
#include "screen/console_input.h"
#include "screen/frame_painter.h"
#include "util/text_format.h"

namespace game {

namespace {

constexpr uint8_t kLetters = screen::Attr(15, 3);

// The title frame: bars on rows 1 and 13 from column 5 to 75, the cyan
// panel on rows 3 to 10 from column 11 to 69.
constexpr int kLeft = 5;
constexpr int kRight = 75;
constexpr int kTopBarRow = 1;
constexpr int kBottomBarRow = 13;
constexpr screen::PanelBox kPanel{11, 3, 69, 10};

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

void PutLetters(screen::CellRow& row, int screenRow) {
  const int line = screenRow - kLettersRow;
  if (line >= 0 && line < static_cast<int>(std::size(kBlockLetters))) {
    row.PutText(kLettersColumn, kBlockLetters[line], kLetters);
  }
}

screen::CellRow TitleRow(int screenRow) {
  if (screenRow == kTopBarRow) return screen::BarRow(kLeft, kRight, screen::kLowerHalf);
  if (screenRow == kBottomBarRow) return screen::BarRow(kLeft, kRight, screen::kUpperHalf);
  screen::CellRow row = screen::FieldRow(kLeft, kRight);
  screen::PutPanel(row, kPanel, screenRow, kLetters);
  screen::PutShadow(row, kPanel, screenRow);
  PutLetters(row, screenRow);
  return row;
}

std::string TitleFrameText() {
  std::vector<screen::CellRow> rows;
  for (int screenRow = kTopBarRow; screenRow <= kBottomBarRow; ++screenRow) rows.push_back(TitleRow(screenRow));
  return screen::AnsiRows(rows, screen::RowColours::kCarried);
}

// Light grey, on the sysop's screen only.
void LocalLine(std::string_view label, int32_t value) {
  door::LocalAnsiWrite(std::string(label) + util::IntToText(value) + "\r\n");
}

void Rule() {
  screen::ColorDarkGray();
  screen::SayLnRepeat("\xC4", kRuleLength);  // ─
}

}  // namespace

bool CheckAnsi() {
  if (door::DoorSession.AnsiEnabled) return true;
  screen::ClearScreen();
  screen::NewLines(3);
  screen::SayLn(util::CenterText("I'm sorry, you MUST have Ansi to play Zembrit!"));
  screen::SayLn(util::CenterText("If possible, change your setup in the BBS to Ansi and"));
  screen::SayLn(util::CenterText("re-enter the door"));
  screen::NewLines(2);
  screen::SayRepeat(" ", 33);
  screen::PausePrompt();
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
  screen::ClearScreen();
  door::DoorWrite(TitleFrameText());
  for (int face = 1; face <= 6; ++face) DrawDie(face, kDiceColumns[face - 1], kDiceRow);
  door::DoorSetColor(11, 3);
  for (const TitleText& text : kTitleTexts) {
    door::DoorGotoXY(static_cast<int16_t>(text.Column), static_cast<int16_t>(text.Row));
    screen::Say(text.Text);
  }
  door::DoorGotoXY(33, 22);
  screen::PausePrompt();
}

void ShowFarewell() {
  screen::NewLines(2);
  Rule();
  screen::ColorCyan();
  screen::Say(std::string(ProductName) + " ");
  screen::ColorLightCyan();
  screen::Say(std::string(VersionText) + " ");
  screen::ColorCyan();
  screen::SayLn(kFarewellCredit);
  screen::Say("Compiled ");
  screen::ColorWhite();
  screen::Say(": ");
  screen::ColorLightCyan();
  screen::SayLn(CompileDate);
  Rule();
  screen::NewLines(2);
}

}  // namespace game
