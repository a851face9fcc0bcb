// The frame every menu screen is drawn in: bars of half blocks on grey, a
// field of double crosses, an item box on cyan with its shadow and a prompt
// box. One routine draws every menu from its table of items and rows.
#pragma once

#include <span>
#include <string_view>

namespace game {

struct MenuItem {
  char Key;                // 0 for the divider line of the plain main menu
  std::string_view Label;  // the divider's text when Key is 0
};

struct MenuScreen {
  std::span<const MenuItem> Items;
  int ItemBoxTop;     // rows of the item box, its frame included
  int ItemBoxBottom;
  int PromptRow;      // the middle row of the prompt box; the cursor goes to column 36
  int BottomBarRow;
};

// Clears the screen, draws the frame and puts the cursor at the prompt.
void DrawMenuScreen(const MenuScreen& screen);

}  // namespace game
