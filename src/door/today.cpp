#include "door/today.h"

#include "door/host/host.h"
#include "util/dates.h"

namespace door {

std::string TimeText() { return util::TimeText(TheHost().Now()); }

std::string DateText() { return util::DateText(TheHost().Now()); }

std::string MonthName() { return util::MonthName(TheHost().Now()); }

// One reading of the clock, so a visit at midnight never pairs one day's
// date with the next day's time.
std::string LongDateTime() { return util::LongDateTime(TheHost().Now()); }

}  // namespace door
