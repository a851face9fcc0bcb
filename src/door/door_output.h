// Door output: every character the door shows goes to the local screen
// (through the local ANSI interpreter) and, when a caller is on line, the
// same bytes to the caller. Colours and cursor moves travel as ANSI
// sequences both ways, so the sysop's screen mirrors the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace door {

// How an ANSI caller's screen is cleared: a board's terminal homes the
// cursor on ESC[2J, as the local screen does; an xterm-like one leaves it
// where it was, so the home is sent as well.
inline constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";

void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text);                    // the line end goes out in light grey on black
void DoorSetColor(int16_t foreground, int16_t background);  // background 8-15 blinks
void DoorClearScreen();
void DoorGotoXY(int16_t column, int16_t row);

// The absolute colour sequence for a PC attribute: ESC[0 (;5) (;1) ;3x ;4x m.
std::string AnsiColorCode(uint8_t attribute);

// The shortest colour sequence that takes a screen writing in one attribute
// to another: only the parts that change. Bright and blink go off only with
// a reset, so turning either off takes the absolute sequence. Nothing when
// the two are the same.
std::string AnsiColorChange(uint8_t from, uint8_t to);

// As DoorSetColor, but by the shortest change when the colour on both
// screens is known, and nothing when it is the attribute already.
void DoorChangeColor(uint8_t attribute);

// The local colour only; DoorSetColor does this and also tells the caller.
void LocalSetColor(int16_t foreground, int16_t background);

int16_t CurrentForeground();
int16_t CurrentBackground();

// The colour text comes out in on both screens, when it is known: the one
// DoorSetColor last set, while no other colour sequence has been carried
// out since and the local colour alone has not been changed away from it.
std::optional<uint8_t> ColourOnBothScreens();

// No colour known on both screens (for tests).
void ResetDoorOutput();

}  // namespace door
