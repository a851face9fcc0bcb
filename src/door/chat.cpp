#include "door/chat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "door/ansi_probe.h"
#include "door/door_input.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/serial_port.h"
#include "door/snapshot.h"
#include "door/status_line.h"
#include "door/wait_checks.h"

namespace door {

ChatState Chat;

void ResetChat() { Chat = ChatState{}; }

namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kVerticalTab = 11;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 127;
constexpr uint8_t kBlank = ' ';
constexpr int kColumns = TextScreen::kColumns;
constexpr int kLastTypedColumn = kColumns - 1;  // column 80 stays free: typing there wraps
constexpr int kHalfRows = 10;
constexpr int kKeptRows = 4;  // a full half keeps its last four rows at its top
constexpr int32_t kStatusRefreshSeconds = 60;
constexpr int kIdleWaitMs = 1000;
constexpr int kEndPauseMs = 1000;

// What one chat remembers of the screen it interrupted.
struct Interrupted {
  int Column = 1;
  int Row = 1;
  int16_t Foreground = 7;
  int16_t Background = 0;
  ScreenSnapshot Snapshot;
};

bool CallerOnLine() { return DoorSession.BaudRate != 0; }

int32_t SecondsNow() { return SecondsSinceMidnight(TheHost().Now()); }

void WriteKey(uint8_t key) { DoorWrite(std::string(1, static_cast<char>(key))); }

void WriteErase() { DoorWrite("\x08 \x08"); }

// The characters of columns 1 to `columns` of an absolute row.
std::string RowChars(int row, int columns) {
  std::array<Cell, kColumns> cells;
  SaveScreenRect(1, row, columns, row, cells);
  std::string text;
  for (int i = 0; i < columns; ++i) text.push_back(static_cast<char>(cells[static_cast<size_t>(i)].Char));
  return text;
}

// ---- split-screen chat ----

enum class Side { kNone, kSysop, kCaller };

// One half of the split screen and the cursor typing in it.
struct Half {
  int Top;
  int16_t Colour;
  int Column = 1;
  int Row = Top;
  int Bottom() const { return Top + kHalfRows - 1; }
};

constexpr int kSysopTop = 1;
constexpr int kCallerTop = 12;
constexpr int kDividerRow = 11;
constexpr int kTitleColumn = 33;
constexpr int16_t kSysopColour = 15;    // white
constexpr int16_t kCallerColour = 11;   // light cyan
constexpr int16_t kDividerColour = 14;  // yellow
constexpr int16_t kTitleColour = 10;    // light green

struct SplitChat {
  Half Sysop{kSysopTop, kSysopColour};
  Half Caller{kCallerTop, kCallerColour};
  Side LastSide = Side::kNone;
};

// The door's own clear, not a form feed: a terminal of today takes that for
// a line feed and would keep the old picture behind the chat.
void DrawSplitScreen() {
  DoorClearScreen();
  DoorGotoXY(1, kDividerRow);
  DoorSetColor(kDividerColour, 0);
  for (int i = 0; i < kColumns; ++i) DoorWrite("\xcd");  // ═
  DoorGotoXY(kTitleColumn, kDividerRow);
  DoorWrite("[");
  DoorSetColor(kTitleColour, 0);
  DoorWrite(" Chat Mode ");
  DoorSetColor(kDividerColour, 0);
  DoorWrite("]");
  DoorGotoXY(1, 1);
  DoorSetColor(kSysopColour, 0);
}

// Makes room in a full half: its last four rows move to its top, the rest
// is blank, and typing goes on below them.
void ScrollHalf(Half& half) {
  std::array<Cell, kKeptRows * kColumns> kept;
  SaveScreenRect(1, half.Bottom() - kKeptRows + 1, kColumns, half.Bottom(), kept);
  DoorGotoXY(1, static_cast<int16_t>(half.Top));
  for (int i = 0; i < kHalfRows; ++i) DoorWriteLn("\x1b[K");
  DoorGotoXY(1, static_cast<int16_t>(half.Top));
  DoorSetColor(half.Colour, 0);
  for (const Cell& cell : kept) WriteKey(cell.Char);
  half.Row = half.Top + kKeptRows;
}

void NewLine(Half& half) {
  ++half.Row;
  half.Column = 1;
  if (half.Row > half.Bottom()) ScrollHalf(half);
  DoorGotoXY(static_cast<int16_t>(half.Column), static_cast<int16_t>(half.Row));
}

// The cursor stands in column 80 of a row of 79 characters. Gives the text
// that goes on at the start of the next row: the key alone, or the partial
// word after the row's last blank (erased here) and then the key.
std::string ChatWrapWord(const std::string& line, uint8_t key) {
  if (key == kBlank) return "";
  size_t blank = line.find_last_of(' ');
  if (blank == std::string::npos) {
    DoorWriteLn("");
    return std::string(1, static_cast<char>(key));
  }
  int column = static_cast<int>(blank) + 1;
  for (int i = 0; i < kColumns - column; ++i) WriteErase();
  return line.substr(blank + 1) + static_cast<char>(key);
}

void TypeOnHalf(Half& half, uint8_t key) {
  if (key == kReturn || (key == kBlank && half.Column == kLastTypedColumn)) {
    NewLine(half);
  } else if (key == kBackspace) {
    if (half.Column > 1) {
      WriteErase();
      --half.Column;
    }
  } else if (half.Column < kColumns) {
    WriteKey(key);
    ++half.Column;
  } else {
    std::string carried = ChatWrapWord(RowChars(half.Row, kLastTypedColumn), key);
    NewLine(half);
    DoorWrite(carried);
    half.Column = static_cast<int>(carried.size()) + 1;
  }
}

// The keys a half does not type: each would move a cursor by itself (LF,
// VT on the caller's terminal, FF, the caller's ESC as the start of a
// sequence) or leave it standing (NUL, BEL, DEL, which the local screen
// erases with), so the half's text would leave its rows or its column would
// no longer be where both cursors are. The sysop's 0 is a hot key carried out.
constexpr std::array kNotTyped = {kNul, kBell, kLineFeed, kVerticalTab, kFormFeed, kEscape, kDelete};

// What a key types in a half: itself, a blank for a TAB, or nothing.
std::optional<uint8_t> Typed(uint8_t key) {
  if (key == kTab) return kBlank;
  if (std::ranges::find(kNotTyped, key) != kNotTyped.end()) return std::nullopt;
  return key;
}

// Colour and cursor follow whoever types; nothing is sent while the same
// side goes on typing.
void TakeTurn(SplitChat& chat, Side side) {
  if (chat.LastSide == side) return;
  chat.LastSide = side;
  Half& half = side == Side::kSysop ? chat.Sysop : chat.Caller;
  DoorSetColor(half.Colour, 0);
  DoorGotoXY(static_cast<int16_t>(half.Column), static_cast<int16_t>(half.Row));
}

// A key that is already waiting, read as the door's key wait reads it (the
// status line, the sysop's hot keys) but without its wait: after a hot key
// the chat goes back to polling both sides, so the caller's next key lands
// in the caller's half and no time or idle limit is applied.
uint8_t TakeWaitingKey(Side side) {
  DrawStatusLine(false);
  return side == Side::kSysop ? ReadLocalKey() : ReadModemByte();
}

void RunSplitChat() {
  SplitChat chat;
  DrawSplitScreen();
  for (;;) {
    // Also while nobody types: a caller gone lets the node go at once.
    EndWaitIfOver(OnHangUp::kMessage);
    if (TheHost().KeyWaiting()) {
      uint8_t key = TakeWaitingKey(Side::kSysop);
      if (key == kEscape) {
        TakeTurn(chat, Side::kSysop);
        return;
      }
      if (std::optional<uint8_t> typed = Typed(key)) {
        TakeTurn(chat, Side::kSysop);
        TypeOnHalf(chat.Sysop, *typed);
      }
    } else if (CallerOnLine() && RxReady()) {
      if (std::optional<uint8_t> typed = Typed(TakeWaitingKey(Side::kCaller))) {
        TakeTurn(chat, Side::kCaller);
        TypeOnHalf(chat.Caller, *typed);
      }
    } else {
      TheHost().WaitForInput(kIdleWaitMs);
    }
  }
}

void EndSplitChat(const Interrupted& before) {
  DoorSetColor(before.Foreground, before.Background);
  DoorClearScreen();
  ReplayScreen(before.Snapshot);
  DoorSetColor(before.Foreground, before.Background);
  DoorWrite(" \x08");
  DoorGotoXY(static_cast<int16_t>(before.Column), static_cast<int16_t>(before.Row));
}

// ---- line chat ----

// The line chat's word wrap, read off the local screen: a key that would
// land in column 80 takes the partial word after the row's last blank
// (from column 79 down to 2) with it to the next row.
void ChatPutChar(uint8_t key) {
  TextScreen& screen = TheHost().Screen();
  if (screen.CursorX() != kColumns) {
    WriteKey(key);
    return;
  }
  std::string line = RowChars(screen.AbsoluteY(), kLastTypedColumn);
  size_t blank = line.find_last_of(' ');
  if (blank == std::string::npos || blank == 0) {
    WriteKey(key);  // lands in column 80 and the screen wraps by itself
    return;
  }
  int column = static_cast<int>(blank) + 1;
  for (int i = 0; i < kLastTypedColumn - column; ++i) WriteErase();
  DoorWriteLn(" ");
  for (char c : line.substr(blank + 1)) WriteKey(static_cast<uint8_t>(c));
  WriteKey(key);
}

void TypeInLine(uint8_t key) {
  if (key == kReturn) {
    DoorWriteLn("");
    DoorWriteLn("");
  } else if (key == kBlank || key == kBackspace) {
    WriteKey(key);
  } else {
    ChatPutChar(key);
  }
}

void RunLineChat(int32_t minuteMark) {
  DoorWriteLn("");
  DoorWriteLn("Chat mode entered..........");
  DoorWriteLn("");
  Host& host = TheHost();
  for (;;) {
    EndWaitIfOver(OnHangUp::kSilent);
    if (SecondsBetween(minuteMark, SecondsNow()) > kStatusRefreshSeconds) {
      DrawStatusLine(false);
      minuteMark = SecondsNow();
    }
    bool idle = true;
    if (host.KeyWaiting()) {
      idle = false;
      uint8_t key = ReadLocalKey();
      if (key == kEscape) return;
      if (key != 0) TypeInLine(key);
    }
    if (CallerOnLine() && RxReady()) {
      idle = false;
      uint8_t key = ReadModemByte();
      // The caller's ESC would reach the local screen as the start of a sequence.
      if (key != kEscape) TypeInLine(key);
    }
    if (idle) host.WaitForInput(kIdleWaitMs);
  }
}

void EndLineChat(const Interrupted& before) {
  DoorWriteLn("");
  DoorWriteLn("Chat mode ended..........");
  TheHost().Delay(kEndPauseMs);
  DoorClearScreen();
  ReplayScreen(before.Snapshot);
  DoorWrite(" \x08");
}

}  // namespace

void SysopChat() {
  Chat.InChat = true;
  int32_t minuteMark = SecondsNow();
  TextScreen& screen = TheHost().Screen();
  Interrupted before{screen.CursorX(), screen.CursorY(), CurrentForeground(), CurrentBackground(), {}};
  SaveScreenRect(1, 1, kColumns, TextScreen::kRows, before.Snapshot);

  if (DoorSession.AnsiEnabled || DetectAnsi()) {
    // A terminal that answered the probe understands ANSI: the split screen
    // needs its colours and cursor moves, and so does the rest of the visit.
    DoorSession.AnsiEnabled = true;
    RunSplitChat();
    Chat.InChat = false;
    EndSplitChat(before);
  } else {
    RunLineChat(minuteMark);
    Chat.InChat = false;
    EndLineChat(before);
  }
}

}  // namespace door
