// What the visit shows around the game: the ANSI check, the start-up
// information on the local screen, the title screen and the farewell lines.
#pragma once

namespace game {

inline constexpr const char* CompileDate = "09/30/94";

// False (after its notice) for a caller without ANSI.
bool CheckAnsi();
void ShowStartupInfo();
void ShowTitle();
void ShowFarewell();

}  // namespace game
