// The art the game's screens are painted from: code page 437 glyphs, a row of
// cells painted over a range of columns, the pieces the framed screens share
// (bars of half blocks, the field of double crosses, a cyan panel round a
// single-line box, its shadow) and the ANSI text that sends painted rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace screen {

// Code page 437 glyphs.
inline constexpr char kLowerHalf = '\xDC';    // ▄
inline constexpr char kUpperHalf = '\xDF';    // ▀
inline constexpr char kLeftHalf = '\xDD';     // ▌
inline constexpr char kRightHalf = '\xDE';    // ▐
inline constexpr char kFullBlock = '\xDB';    // █
inline constexpr char kDoubleCross = '\xCE';  // ╬
inline constexpr char kTopLeft = '\xDA';      // ┌
inline constexpr char kTopRight = '\xBF';     // ┐
inline constexpr char kBottomLeft = '\xC0';   // └
inline constexpr char kBottomRight = '\xD9';  // ┘
inline constexpr char kHorizontal = '\xC4';   // ─
inline constexpr char kVertical = '\xB3';     // │

// A PC text attribute.
constexpr uint8_t Attr(int foreground, int background) { return static_cast<uint8_t>(foreground | (background << 4)); }

// Bright cyan on cyan: a panel's light edges.
inline constexpr uint8_t kLightEdge = Attr(11, 3);

inline constexpr int kScreenColumns = 80;

struct FrameCell {
  char Glyph = ' ';
  uint8_t Attr = 0;
  bool Painted = false;  // a cell left alone keeps what the terminal shows
};

// One screen row; only columns First to Last can be painted, so a piece that
// reaches past them is cut there.
class CellRow {
 public:
  CellRow(int first, int last);

  void Put(int column, char glyph, uint8_t attr);
  // Returns the column after the text.
  int PutText(int column, std::string_view text, uint8_t attr);
  void Fill(char glyph, uint8_t attr);  // every column First to Last

  // Column 1 to 80; any other column reads as not painted.
  FrameCell At(int column) const;

 private:
  int first_;
  int last_;
  std::array<FrameCell, kScreenColumns> cells_{};
};

// A bar of half blocks on grey, a blank at each end.
CellRow BarRow(int left, int right, char half);
// Blue double crosses between grey half-block sides.
CellRow FieldRow(int left, int right);

// A single-line box on a cyan panel a blank wider each side, top and left
// edges light, bottom and right dark; it casts a shadow two columns right and
// one row down.
struct PanelBox {
  int Left;  // the panel's columns and the box's rows
  int Top;
  int Right;
  int Bottom;
};

// Row screenRow of the panel (nothing on other rows); the blanks inside the
// box in this colour.
void PutPanel(CellRow& row, const PanelBox& box, int screenRow, uint8_t inside);
void PutShadow(CellRow& row, const PanelBox& box, int screenRow);

// Whether a colour code carries from one row into the next or every row
// sends its first colour again.
enum class RowColours { kCarried, kRestated };

// The rows as ANSI text for rows 1 on of a screen just cleared: a colour
// code only where the colour changes, cursor-forward over the cells left
// alone and CR LF between rows, then the colour reset and the cursor back to
// column 1. After a row that fills column 80 the next row is placed by its
// position: the PC screen wraps as soon as column 80 is written, a terminal
// of 80 columns only when the next character comes, and one wider than 80
// not at all, so no line end or character would land in the same place on
// all of them.
std::string AnsiRows(std::span<const CellRow> rows, RowColours colours);

}  // namespace screen
