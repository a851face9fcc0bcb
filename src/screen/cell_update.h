// Pieces of a screen put on both screens by sending only the cells that the
// local screen does not show yet. Both screens get the same bytes, so what
// the local one shows the caller's does too: a piece drawn again over
// itself sends nothing, and a text over another sends the cells that
// differ. A cell looks the same when it shows the same glyph in the same
// colours; of a blank only the background (and blinking) shows.
//
// The cursor is moved by the shortest sequence: a position, or steps up,
// down, left and right from where this update left it. Unchanged cells
// before a cell that changes are sent again, on its row from the cursor's
// column, when that (after a step up or down to the row) is shorter than
// the move and their colour is the one in use. A colour is sent only
// where the colour in use on both screens is not the cell's, and then only
// the parts of it that change when the colour in use is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "door/host/text_screen.h"
#include "screen/frame_painter.h"

namespace screen {

// An update is made for one piece and lives while the piece is drawn; it
// takes the window as it is when it is made.
class CellUpdate {
 public:
  CellUpdate();

  // The painted cells of a row of the door's window (positions as
  // DoorGotoXY takes them). Cells outside the window are not put, nor the
  // one in the corner where writing scrolls the local window.
  void Put(int row, const CellRow& cells);

  // The cursor to this place and the colour for what is written next,
  // each sent only when the screens are not there already.
  void MoveTo(int column, int row);
  void UseColour(uint8_t attr);

 private:
  struct Place {
    int Column;
    int Row;
    bool operator==(const Place&) const = default;
  };

  int WindowWidth() const;
  bool InWindow(int column, int row) const;
  bool ScrollsTheWindow(int column, int row) const;
  door::Cell Shown(int column, int row) const;
  void Reach(Place place);
  std::string MoveText(Place place) const;
  bool RunsOnTo(Place place) const;
  void Write(Place place, char glyph, uint8_t attr);
  void Flush();

  const door::TextScreen& screen_;  // the local screen
  const door::ScreenRect window_;
  std::optional<Place> cursor_;  // where this update left the cursor on both screens
  std::string run_;              // glyphs not yet written, ending at the cursor
};

}  // namespace screen
