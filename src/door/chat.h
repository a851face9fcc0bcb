// Sysop chat. The sysop's F10 opens it and ESC closes it; while it runs, F10
// does nothing. A caller with ANSI gets a split screen (the sysop types in
// the upper half, the caller in the lower, each half scrolling on its own);
// one without gets a running line chat. Afterwards the screen the caller
// was looking at is put back on both sides.
#pragma once

namespace door {

struct ChatState {
  bool InChat = false;
};

extern ChatState Chat;

void ResetChat();
void SysopChat();

}  // namespace door
