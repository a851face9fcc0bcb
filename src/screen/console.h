// The routines every screen is written with: text with and without a line
// end, repeated text, clearing and the colour shortcuts (the keys they wait
// for are in console_input.h). Each is a short sequence of door output
// calls, so it behaves the same for a local sysop, an ANSI caller and a
// plain one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

void NewLine();
void NewLines(int16_t count);
void Say(std::string_view text);
void SayLn(std::string_view text);
void SayRepeat(std::string_view text, int16_t count);
void SayLnRepeat(std::string_view text, int16_t count);
void ClearScreen();

void ColorWhite();
void ColorYellow();
void ColorRed();
void ColorBlue();
void ColorLightBlue();
void ColorLightMagenta();
void ColorDarkGray();
void ColorLightGray();
void ColorCyan();
void ColorLightCyan();
void ColorWhiteOnGray();
void ColorBlackOnGray();
void ColorLightRedOnDarkGray();

}  // namespace screen
