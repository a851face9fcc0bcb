// Draws a TextScreen on a terminal that understands ANSI/ECMA-48 sequences
// and UTF-8. It keeps a shadow of what the terminal shows and sends only the
// cells that differ from it, then the cursor and any bells rung since the
// last call. Everything it appends is its own: positions, colours and the
// glyphs of code page 437, never a byte taken from the screen as a control.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/host/text_screen.h"

namespace door {

class TerminalRenderer {
 public:
  // Bells rung between two calls beyond this many are not rung again.
  static constexpr uint64_t kMaxBellsPerRender = 4;

  // Appends what brings the terminal from the shadow to the screen.
  void Render(const TextScreen& screen, std::string& out);

  // The next Render clears the terminal and draws every cell, as after the
  // terminal lost what it showed (a shell ran, the size changed).
  void ForceFullRedraw() { shadowValid_ = false; }

  // Appends a clear screen and a plain-ASCII notice in place of the door's
  // screen; the next Render draws everything again.
  void RenderNotice(std::string_view asciiText, std::string& out);

 private:
  static constexpr int kNowhere = 0;  // the terminal's cursor is not known

  void FullReset(std::string& out);
  void DrawCell(int column, int row, const Cell& cell, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetAttr(uint8_t attr, std::string& out);
  void PlaceCursor(const TextScreen& screen, std::string& out);
  void RingBells(const TextScreen& screen, std::string& out);

  std::array<Cell, TextScreen::kColumns * TextScreen::kRows> shadow_{};
  bool shadowValid_ = false;
  int column_ = kNowhere;  // where the terminal's cursor is, 1-based
  int row_ = kNowhere;
  bool attrKnown_ = false;
  uint8_t attr_ = 0;
  bool cursorVisibleKnown_ = false;
  bool cursorVisible_ = true;
  uint64_t bells_ = 0;  // the screen's bell count when last rung
};

}  // namespace door
