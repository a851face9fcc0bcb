#include "door/host/posix_clock.h"

#include <ctime>

#include "util/clock_time.h"

namespace door::posix {

ClockTime LocalTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return util::ClockTimeOf(local, static_cast<int>(ts.tv_nsec / 10000000));
}

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace door::posix
