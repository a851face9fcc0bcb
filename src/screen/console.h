// The routines every screen is written with: text with and without a line
// end, repeated text, clearing, the colour shortcuts, the PAUSE prompt, the
// line editor and the single-key menu choice. Each is a short sequence of
// door output and door input calls, so it behaves the same for a local
// sysop, an ANSI caller and a plain one.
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
void PausePrompt();

// Reads a line of at most maxLength characters (1-255) into destination;
// without keepCase the letters are upper-cased as they are typed.
void InputLine(std::string& destination, int16_t maxLength, bool keepCase);
void InputText(std::string& destination, int16_t maxLength);

// Waits for one of the allowed keys (upper-cased) and returns its 1-based
// position; the key is handed back through chosen when that is given.
int GetChoice(std::string_view allowed, char* chosen = nullptr);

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
