// The settings menu for a caller with sysop access: bells, the security
// level for this menu and the rounds per day.
#pragma once

namespace game {

void SysopMenu();
void DrawSysopMenu();

}  // namespace game
