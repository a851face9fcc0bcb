#include "screen/console.h"

#include "door/door_output.h"

namespace screen {

namespace {

constexpr int kMaxText = 255;
std::string Repeated(std::string_view text, int16_t count) {
  std::string result;
  for (int i = 0; i < count && result.size() < kMaxText; ++i) result += text;
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}

}  // namespace

void NewLine() { door::DoorWriteLn(""); }

void NewLines(int16_t count) {
  for (int i = 0; i < count; ++i) NewLine();
}

void Say(std::string_view text) { door::DoorWrite(text); }

void SayLn(std::string_view text) { door::DoorWriteLn(text); }

void SayRepeat(std::string_view text, int16_t count) { door::DoorWrite(Repeated(text, count)); }

void SayLnRepeat(std::string_view text, int16_t count) { door::DoorWriteLn(Repeated(text, count)); }

void ClearScreen() {
  ColorWhite();
  door::DoorClearScreen();
}

// One DoorSetColor each; ColorRed is the dark red 4 and ColorBlue the dark
// blue 1, and background 8 shows as blinking on black.
void ColorWhite() { door::DoorSetColor(15, 0); }
void ColorYellow() { door::DoorSetColor(14, 0); }
void ColorRed() { door::DoorSetColor(4, 0); }
void ColorBlue() { door::DoorSetColor(1, 0); }
void ColorLightBlue() { door::DoorSetColor(9, 0); }
void ColorLightMagenta() { door::DoorSetColor(13, 0); }
void ColorDarkGray() { door::DoorSetColor(8, 0); }
void ColorLightGray() { door::DoorSetColor(7, 0); }
void ColorCyan() { door::DoorSetColor(3, 0); }
void ColorLightCyan() { door::DoorSetColor(11, 0); }
void ColorWhiteOnGray() { door::DoorSetColor(15, 7); }
void ColorBlackOnGray() { door::DoorSetColor(0, 7); }
void ColorLightRedOnDarkGray() { door::DoorSetColor(12, 8); }

}  // namespace screen
