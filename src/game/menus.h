// The caller's way through a visit: the main menu, the play loop and the
// closing menu every visit leaves through.
#pragma once

namespace game {

void MainMenu();
void ShowMainMenu();
void PlayLoop();
void ClosingMenu();
void DrawClosingMenu();

}  // namespace game
