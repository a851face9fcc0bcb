// The framed notice boxes of the game: an outer frame of half blocks on
// white filled with a blue pattern of double crosses, and inside it a
// single-line box in bright cyan on cyan holding lines of bright white text,
// each centred in the box. One routine draws every notice from its table.
#pragma once

#include <span>
#include <string_view>

namespace screen {

struct NoticeLine {
  int Row;  // screen row
  std::string_view Text;
};

struct NoticeBox {
  int Left;  // the outer frame, screen columns and rows
  int Top;
  int Right;
  int Bottom;
  int InnerTop;  // rows of the single-line box inside it
  int InnerBottom;
  std::span<const NoticeLine> Lines;
};

// Draws the box through the door output; the cursor is left in column 1 of
// the row below the frame, colours reset to light grey on black.
void DrawNoticeBox(const NoticeBox& box);

}  // namespace screen
