// The date and time texts the bookkeeping stores and compares, made from a
// clock's reading, and the calendar arithmetic behind the weekday on the
// board.
// A stored date is mm/dd/yy; its two-digit year is read in the window
// 1985-2084 (85-99 as 19yy, 00-84 as 20yy). No state.
#pragma once

#include <string>
#include <string_view>

#include "util/clock_time.h"

namespace util {

std::string TimeText(const ClockTime& now);      // hh:mm:ss, 24-hour clock
std::string DateText(const ClockTime& now);      // mm/dd/yy
std::string MonthName(const ClockTime& now);     // "Jan" to "Dec" of its month
std::string LongDateTime(const ClockTime& now);  // "3:07 pm  Fri Sep 30, 1994"

// "Jan" to "Dec" for months 1-12; the empty text for any other number, so a
// damaged stored date never reads outside the names.
std::string MonthName(int month);
// "Tue" for day number 0 (1 January 1985), then on round the week; also for
// day numbers before it.
std::string WeekdayName(int dayNumber);

bool IsLeapYear(int year);
int DaysInMonth(int month, int year);      // 0 for a month outside 1-12
int DaysBeforeMonth(int month, int year);  // days of the year's months before this one
// Days since 1 January 1985 of a date text mm/dd/yy; 0 for dates before it.
// Any text is read without fault; a malformed one gives some day number.
int DayNumber(std::string_view dateText);

}  // namespace util
