// The date and time texts of the host's clock now: what the bookkeeping
// stores and compares, and the board shows.
#pragma once

#include <string>

namespace door {

std::string TimeText();      // hh:mm:ss, 24-hour clock
std::string DateText();      // mm/dd/yy
std::string MonthName();     // "Jan" to "Dec" of the current month
std::string LongDateTime();  // "3:07 pm  Fri Sep 30, 1994", from one reading of the clock

}  // namespace door
