// The caller's terminal: an 80 x 25 emulator (libvterm) fed what the door
// sends. The door speaks code page 437, as a board's ANSI terminal does;
// the emulator takes UTF-8, so every byte but the controls the door means
// is turned into its glyph first. ESC[s and ESC[u, which the emulator
// lacks, are carried out here.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

namespace support {

class CallerScreen {
 public:
  CallerScreen();
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // Bytes as the door sent them; a sequence may be split anywhere.
  void Receive(std::string_view cp437);

  // A row (1-25) in UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // Every row, each ended by a line end.
  std::string Text() const;

 private:
  void Feed(std::string_view cp437);

  VTerm* vt_ = nullptr;
  VTermState* state_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermPos saved_{0, 0};
  std::string pending_;  // the start of a sequence this side must see whole
};

}  // namespace support
