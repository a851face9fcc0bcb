// Asking the caller's terminal whether it understands ANSI: the door sends
// the cursor-position request and waits for the ESC that begins an ANSI
// terminal's answer. Chat uses it to choose its form when the drop file did
// not say that the caller has ANSI.
#pragma once

#include <string_view>

namespace door {

// The cursor-position request, then four groups of backspace, blank,
// backspace to erase what a terminal without ANSI shows of it.
inline constexpr std::string_view kAnsiProbe = "\x1b[6n\x08 \x08\x08 \x08\x08 \x08\x08 \x08";

// A byte from the caller (0-255), or -1 when none came within the seconds,
// counted in timer ticks at 18 a second. A lost carrier ends the program.
int WaitModemByte(int seconds);

// True at once for a local caller; otherwise whether the caller's terminal
// answered the probe with ESC within 3 seconds (6 below 2400 bps).
bool DetectAnsi();

}  // namespace door
