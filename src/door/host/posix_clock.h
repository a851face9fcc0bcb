// The two clocks every host on POSIX reads: the local time of day for what
// the door shows, and milliseconds of the monotonic clock, which no change
// of the wall clock moves, for its waits.
#pragma once

#include <cstdint>

#include "door/host/host.h"

namespace door::posix {

ClockTime LocalTimeNow();
uint64_t MonotonicMs();

}  // namespace door::posix
