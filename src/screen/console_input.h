// The keys a screen waits for: the PAUSE prompt, the line editor and the
// single-key menu choice, read through the door's input, so they behave the
// same for a local sysop, an ANSI caller and a plain one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

void PausePrompt();

// Reads a line of at most maxLength characters (1-255) into destination;
// without keepCase the letters are upper-cased as they are typed.
void InputLine(std::string& destination, int16_t maxLength, bool keepCase);
void InputText(std::string& destination, int16_t maxLength);

// Waits for one of the allowed keys (upper-cased) and returns its 1-based
// position; the key is handed back through chosen when that is given.
int GetChoice(std::string_view allowed, char* chosen = nullptr);

}  // namespace screen
