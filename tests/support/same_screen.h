// Whether two text screens show the same: every cell, the cursor and
// whether it shows. A seat's mirror is held against the door's screen so.
#pragma once

#include "door/host/text_screen.h"

namespace support {

inline bool SameScreen(const door::TextScreen& a, const door::TextScreen& b) {
  for (int row = 1; row <= door::TextScreen::kRows; ++row) {
    for (int column = 1; column <= door::TextScreen::kColumns; ++column) {
      if (!(a.At(column, row) == b.At(column, row))) return false;
    }
  }
  return a.AbsoluteX() == b.AbsoluteX() && a.AbsoluteY() == b.AbsoluteY() && a.CursorVisible() == b.CursorVisible();
}

}  // namespace support
