#include "screen/cell_update.h"

#include <cstdlib>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/host/text_screen.h"

namespace screen {

namespace {

bool LookAlike(door::Cell a, door::Cell b) {
  if (a.Char == ' ' && b.Char == ' ') return (a.Attr & 0xF0) == (b.Attr & 0xF0);
  return a == b;
}

// Whether the cell comes out as it should when written in the colour in use.
bool InColourInUse(door::Cell cell) {
  const std::optional<uint8_t> colour = door::ColourOnBothScreens();
  return colour && LookAlike(cell, {cell.Char, *colour});
}

// ESC[nX for a step of n, ESC[X for one; nothing for none.
std::string Steps(int count, char forward, char back) {
  if (count == 0) return "";
  std::string steps = "\x1b[";
  if (std::abs(count) > 1) steps += std::to_string(std::abs(count));
  return steps + (count > 0 ? forward : back);
}

}  // namespace

CellUpdate::CellUpdate() : screen_(door::TheHost().Screen()), window_(screen_.Window()) {}

int CellUpdate::WindowWidth() const { return window_.Right - window_.Left + 1; }

bool CellUpdate::InWindow(int column, int row) const {
  return column >= 1 && row >= 1 && column <= WindowWidth() && row <= window_.Bottom - window_.Top + 1;
}

// The PC wraps as soon as the last column is written, and in the window's
// last row that scrolls the local window; a terminal waits for the next
// character, so the two screens would part.
bool CellUpdate::ScrollsTheWindow(int column, int row) const {
  return column == WindowWidth() && row == window_.Bottom - window_.Top + 1;
}

// The local screen's cell at a place inside the window.
door::Cell CellUpdate::Shown(int column, int row) const {
  return screen_.At(window_.Left + column - 1, window_.Top + row - 1);
}

void CellUpdate::Put(int row, const CellRow& cells) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const FrameCell cell = cells.At(column);
    if (!cell.Painted || !InWindow(column, row) || ScrollsTheWindow(column, row)) continue;
    if (LookAlike(Shown(column, row), {static_cast<uint8_t>(cell.Glyph), cell.Attr})) continue;
    Reach({column, row});
    Write({column, row}, cell.Glyph, cell.Attr);
  }
  Flush();
}

void CellUpdate::MoveTo(int column, int row) {
  if (!InWindow(column, row)) {
    // The local screen ignores such a place; a terminal goes as near as it can.
    Flush();
    door::DoorGotoXY(static_cast<int16_t>(column), static_cast<int16_t>(row));
    cursor_.reset();
    return;
  }
  Reach({column, row});
  Flush();
}

void CellUpdate::UseColour(uint8_t attr) {
  Flush();
  door::DoorChangeColor(attr);
}

// Over the cells between by sending them again (after a step to the row
// when the place is on another one), or by the shortest move.
void CellUpdate::Reach(Place place) {
  if (cursor_ == place) return;
  const std::string move = MoveText(place);
  if (RunsOnTo(place)) {
    const std::string rows = Steps(place.Row - cursor_->Row, 'B', 'A');
    const size_t between = static_cast<size_t>(place.Column - cursor_->Column);
    if (rows.size() + between <= move.size() && (rows.empty() || door::DoorSession.AnsiEnabled)) {
      if (!rows.empty()) {
        Flush();
        door::DoorWrite(rows);
      }
      for (int column = cursor_->Column; column < place.Column; ++column) {
        run_ += static_cast<char>(Shown(column, place.Row).Char);
      }
      cursor_ = place;
      return;
    }
  }
  Flush();
  if (door::DoorSession.AnsiEnabled) door::DoorWrite(move);  // as DoorGotoXY: no moves without ANSI
  cursor_ = place;
}

// The cursor position, or steps from where this update left the cursor
// when they are shorter.
std::string CellUpdate::MoveText(Place place) const {
  std::string position = "\x1b[" + std::to_string(place.Row) + ";" + std::to_string(place.Column) + "H";
  if (!cursor_) return position;
  std::string steps = Steps(place.Row - cursor_->Row, 'B', 'A') + Steps(place.Column - cursor_->Column, 'C', 'D');
  return steps.size() < position.size() ? steps : position;
}

// Whether the cells of the place's row from the cursor's column up to the
// place can be written again as they are in the colour in use.
bool CellUpdate::RunsOnTo(Place place) const {
  if (!cursor_ || cursor_->Column > place.Column) return false;
  for (int column = cursor_->Column; column < place.Column; ++column) {
    if (!InColourInUse(Shown(column, place.Row))) return false;
  }
  return true;
}

void CellUpdate::Write(Place place, char glyph, uint8_t attr) {
  if (!InColourInUse({static_cast<uint8_t>(glyph), attr})) {
    Flush();
    door::DoorChangeColor(attr);
  }
  run_ += glyph;
  // After the last column the PC's cursor has wrapped and a terminal's
  // has not: the next place is reached by its position.
  if (place.Column < WindowWidth()) {
    cursor_ = Place{place.Column + 1, place.Row};
  } else {
    cursor_.reset();
  }
}

void CellUpdate::Flush() {
  if (run_.empty()) return;
  door::DoorWrite(run_);
  run_.clear();
}

}  // namespace screen
