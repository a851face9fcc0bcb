#include "door/host/terminal_renderer.h"

#include <algorithm>

#include "door/host/colour_order.h"
#include "door/host/cp437.h"

namespace door {

namespace {

int Foreground(uint8_t attr) { return attr & 0x0F; }
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
bool Blinks(uint8_t attr) { return (attr & 0x80) != 0; }

// Bright foregrounds use the aixterm codes 90-97, which every terminal we
// draw on shows as the bright half of the 16 colours (bold does not, on all).
std::string ForegroundCode(int fg) {
  int base = (fg & 0x08) != 0 ? 90 : 30;
  return std::to_string(base + AnsiColour(fg));
}

std::string BackgroundCode(int bg) { return std::to_string(40 + AnsiColour(bg)); }

void AppendParameter(std::string& params, const std::string& code) {
  if (!params.empty()) params.push_back(';');
  params += code;
}

}  // namespace

void TerminalRenderer::Render(const TextScreen& screen, std::string& out) {
  bool full = !shadowValid_;
  if (full) FullReset(out);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      Cell& shown = shadow_[static_cast<size_t>((row - 1) * TextScreen::kColumns + column - 1)];
      if (!full && cell == shown) continue;
      DrawCell(column, row, cell, out);
      shown = cell;
    }
  }
  shadowValid_ = true;
  PlaceCursor(screen, out);
  RingBells(screen, out);
}

void TerminalRenderer::RenderNotice(std::string_view asciiText, std::string& out) {
  out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  for (char c : asciiText) {
    bool printable = c >= 0x20 && c < 0x7F;
    out.push_back(printable ? c : '?');
  }
  shadowValid_ = false;
  attrKnown_ = false;
  column_ = row_ = kNowhere;
  cursorVisibleKnown_ = true;
  cursorVisible_ = false;
}

void TerminalRenderer::FullReset(std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  attrKnown_ = false;
  column_ = row_ = 1;
  cursorVisibleKnown_ = false;
}

void TerminalRenderer::DrawCell(int column, int row, const Cell& cell, std::string& out) {
  MoveTo(column, row, out);
  SetAttr(cell.Attr, out);
  AppendCp437AsUtf8(out, cell.Char);
  // Past the last column terminals differ (a pending wrap): position again.
  if (++column_ > TextScreen::kColumns) column_ = row_ = kNowhere;
}

void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (column == column_ && row == row_) return;
  if (row == row_) {
    out += "\x1b[" + std::to_string(column) + "G";
  } else {
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  column_ = column;
  row_ = row;
}

void TerminalRenderer::SetAttr(uint8_t attr, std::string& out) {
  if (attrKnown_ && attr == attr_) return;
  std::string params;
  if (!attrKnown_ || (Blinks(attr_) && !Blinks(attr))) {
    // From scratch: blink has no portable "off" of its own.
    params = "0;" + ForegroundCode(Foreground(attr)) + ";" + BackgroundCode(Background(attr));
    if (Blinks(attr)) params += ";5";
  } else {
    if (Foreground(attr) != Foreground(attr_)) AppendParameter(params, ForegroundCode(Foreground(attr)));
    if (Background(attr) != Background(attr_)) AppendParameter(params, BackgroundCode(Background(attr)));
    if (Blinks(attr) && !Blinks(attr_)) AppendParameter(params, "5");
  }
  out += "\x1b[" + params + "m";
  attr_ = attr;
  attrKnown_ = true;
}

void TerminalRenderer::PlaceCursor(const TextScreen& screen, std::string& out) {
  bool visible = screen.CursorVisible();
  if (visible) MoveTo(screen.AbsoluteX(), screen.AbsoluteY(), out);
  if (cursorVisibleKnown_ && visible == cursorVisible_) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorVisible_ = visible;
  cursorVisibleKnown_ = true;
}

void TerminalRenderer::RingBells(const TextScreen& screen, std::string& out) {
  uint64_t rung = screen.Bells();
  if (rung <= bells_) {
    bells_ = rung;
    return;
  }
  out.append(static_cast<size_t>(std::min(rung - bells_, kMaxBellsPerRender)), '\a');
  bells_ = rung;
}

}  // namespace door
