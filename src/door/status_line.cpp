#include "door/status_line.h"

#include <string>
#include <string_view>

#include "door/door_session.h"

namespace door {

StatusLineState StatusLine;

namespace {

constexpr uint8_t kStatusAttr = 0x70;  // black on light grey
constexpr ScreenRect kStatusWindow{1, 24, 80, 25};
constexpr ScreenRect kMainWindow{1, 1, 80, 23};

struct StatusText {
  int Row;
  int Column;
  std::string_view Text;
};

constexpr StatusText kHelpRows[] = {
    {1, 2, "[F6] Take 5 Minutes"},  {1, 30, "[ALT]+[D] Drop To DOS"}, {1, 65, "[F9] Quit Door"},
    {2, 2, "[F7] Give 5 Minutes"},  {2, 30, "[F10] Chat Mode"},
};

// Writes straight into the status window. A text that would run past column
// 80 is cut there rather than wrapping into the next row or scrolling the two
// status rows.
void PutText(TextScreen& screen, int column, int row, std::string_view text) {
  for (char c : text) screen.PutChar(column++, row, static_cast<uint8_t>(c));
}

std::string RightAligned3(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
  return text;
}

void DrawCallerDetails(TextScreen& screen) {
  const DoorSessionRecord& s = DoorSession;
  std::string speed = s.BaudRate == 0 ? "(LOCAL)" : "(" + std::to_string(s.BaudRate) + ")";
  PutText(screen, 2, 1, s.UserName + " ");
  PutText(screen, 40 - static_cast<int>(s.StatusTitle.size() / 2), 1, s.StatusTitle);
  PutText(screen, 66, 1, "Time On  : " + RightAligned3(MinutesOn()));
  PutText(screen, 2, 2, "Security Level: " + std::to_string(s.SecurityLevel));
  PutText(screen, 33, 2, "[HOME] For Help");
  PutText(screen, 55 - static_cast<int>(speed.size() / 2), 2, speed);
  PutText(screen, 66, 2, "Time Left :" + RightAligned3(MinutesLeft()));
}

void ReadCursorShapeOnce(const TextScreen& screen) {
  if (StatusLine.SavedCursorShape == -1) StatusLine.SavedCursorShape = screen.CursorShape();
}

}  // namespace

void ResetStatusLine() { StatusLine = StatusLineState{}; }

void StartTheClock() { StatusLine.StartTime = TheHost().Now(); }

int32_t SecondsSinceMidnight(const ClockTime& t) { return t.Hour * 3600 + t.Minute * 60 + t.Second; }

int32_t SecondsBetween(int32_t from, int32_t to) { return to >= from ? to - from : to + 86400 - from; }

int16_t MinutesOn() {
  int32_t start = SecondsSinceMidnight(StatusLine.StartTime);
  int32_t now = SecondsSinceMidnight(TheHost().Now());
  return static_cast<int16_t>(SecondsBetween(start, now) / 60);
}

int16_t MinutesLeft() { return static_cast<int16_t>(DoorSession.TimeLimit - MinutesOn()); }

void HideCursor() {
  TextScreen& screen = TheHost().Screen();
  ReadCursorShapeOnce(screen);
  screen.SetCursorShape(TextScreen::kHiddenCursor);
}

void ShowCursor() {
  TextScreen& screen = TheHost().Screen();
  ReadCursorShapeOnce(screen);
  screen.SetCursorShape(static_cast<uint16_t>(StatusLine.SavedCursorShape));
}

void DrawStatusLine(bool clear) {
  TextScreen& screen = TheHost().Screen();
  HideCursor();
  int column = screen.CursorX();
  int row = screen.CursorY();
  uint8_t attr = screen.Attr();

  screen.SetWindow(kStatusWindow);
  screen.SetAttr(kStatusAttr);
  if (clear) screen.ClearWindow();
  if (StatusLine.StatusHelpMode) {
    for (const StatusText& t : kHelpRows) PutText(screen, t.Column, t.Row, t.Text);
  } else {
    DrawCallerDetails(screen);
  }

  screen.SetWindow(kMainWindow);
  screen.GotoXY(column, row);
  screen.SetAttr(attr);
  ShowCursor();
}

}  // namespace door
