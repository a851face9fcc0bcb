// Door input and its watchdogs. DoorReadKey is the only way the door gets a
// key. While it waits it keeps the status line current and ends the visit
// on a lost carrier, on the caller's time running out and after about three
// minutes without a key; the sysop's hot keys are carried out here.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

uint8_t DoorReadKey();

// A key from the local keyboard, or 0 after a hot key or another extended key.
uint8_t ReadLocalKey();

// Ends the visit from a watchdog: the message in yellow on row 23, an
// optional second's pause, exit code 0.
[[noreturn]] void EndVisit(std::string_view message, bool pause);

}  // namespace door
