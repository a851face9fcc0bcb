// The caller's terminal: a real ANSI emulator (libvterm) fed what the door
// sends, read back cell by cell. The emulator takes UTF-8 only, so a door
// speaking code page 437, as a board's terminal takes it, reaches it as the
// UTF-8 of its glyphs; the few ways the tests' terminals differ are options.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

// What the door's bytes are to the caller's terminal.
enum class Charset {
  kCp437,               // a board's terminal: BEL, BS, LF, CR and ESC act, every other byte is its glyph
  kCp437AsciiControls,  // every byte below 32 and DEL act as ASCII controls; the rest are glyphs
  kUtf8,                // UTF-8, as it came
};

struct TerminalOptions {
  int Rows = 25;
  int Columns = 80;
  Charset Bytes = Charset::kCp437;
  bool FormFeedClears = false;  // a form feed clears the screen and homes the cursor
  bool SavesCursor = false;     // ESC[s and ESC[u, which the emulator lacks, are carried out here
};

class CallerTerminal {
 public:
  explicit CallerTerminal(TerminalOptions options = {});
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // Bytes as the door sent them; a sequence may be split anywhere.
  void Receive(std::string_view bytes);

  // Rows and columns count from 1.
  VTermScreenCell Cell(int column, int row) const;
  // The glyph a cell shows; an empty cell shows a blank.
  char32_t Glyph(int column, int row) const;
  // Columns first to last of a row.
  std::u32string Glyphs(int row, int first, int last) const;
  // A row, all its columns, in UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // Every row, each ended by a line end.
  std::string Text() const;

  // A colour as its palette number 0-15 (the defaults are grey on black),
  // or -1 when the palette has no such colour.
  int ColourNumber(const VTermColor& colour, bool foreground) const;
  // The PC attribute a cell shows (foreground with brightness, background, blink).
  uint8_t Attr(int column, int row) const;

  int CursorColumn() const { return Cursor().col + 1; }
  int CursorRow() const { return Cursor().row + 1; }

  // The screen's events (a bell, a change of a terminal property) go to
  // these callbacks from now on.
  void Listen(const VTermScreenCallbacks* callbacks, void* user);

 private:
  void SaveOrRestore(bool save);
  void Feed(std::string_view bytes);
  VTermPos Cursor() const;

  TerminalOptions options_;
  VTerm* vt_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermPos saved_{0, 0};  // where ESC[s left the cursor; the top left until then
  std::string pending_;   // the start of ESC[s or ESC[u cut off by a read
};

}  // namespace support
