// The caller's time and the sysop's status line. The door counts minutes
// from its start against the caller's TimeLimit, and shows them with the
// caller's details (or, after Home, the hot-key reminder) on screen rows
// 24-25, for the sysop only: nothing here reaches the caller.
#pragma once

#include <cstdint>

#include "door/host/host.h"

namespace door {

struct StatusLineState {
  ClockTime StartTime;
  bool StatusHelpMode = false;
  int32_t SavedCursorShape = -1;  // not read yet
};

extern StatusLineState StatusLine;

void ResetStatusLine();
void StartTheClock();  // StartTime := now

int32_t SecondsSinceMidnight(const ClockTime& t);
// Seconds from one time of day to a later one, allowing one midnight.
int32_t SecondsBetween(int32_t from, int32_t to);

int16_t MinutesOn();
int16_t MinutesLeft();

void DrawStatusLine(bool clear);
void HideCursor();
void ShowCursor();

}  // namespace door
