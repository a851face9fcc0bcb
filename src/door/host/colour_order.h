// The eight colours in the PC's order (black, blue, green, cyan, red,
// magenta, brown, grey) and in ANSI's (black, red, green, yellow, blue,
// magenta, cyan, white): the two differ by blue and red, cyan and brown
// trading places, so one swap takes either order to the other.
#pragma once

#include <array>
#include <cstdint>

namespace door {

inline constexpr std::array<uint8_t, 8> kColourOrderSwap = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits of a PC colour number as an ANSI colour digit, and back.
constexpr int AnsiColour(int pcColour) { return kColourOrderSwap[static_cast<size_t>(pcColour & 0x07)]; }
constexpr int PcColour(int ansiColour) { return kColourOrderSwap[static_cast<size_t>(ansiColour & 0x07)]; }

static_assert(AnsiColour(1) == 4 && PcColour(AnsiColour(3)) == 3, "a swap, its own inverse");

}  // namespace door
