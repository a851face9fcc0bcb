// Numbers to text and back, and the text shapes of the fixed screen layouts.
// Pure functions: no state, no output. Every result is cut at 255 characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace util {

std::string IntToText(int32_t value);

// The digits of the whole-number part of a score in base 2-16.
std::string RealToText(double value, int base);

// The whole-number conversion used for every number read from a text:
// leading blanks, an optional sign, then decimal digits or "$" and hex
// digits, and nothing after. Nothing when the text is not such a number.
// Values beyond 32 bits are held at the nearest 32-bit value.
std::optional<int32_t> WholeNumber(std::string_view text);

// The forgiving conversion: the whole text, else its longest leading part
// that converts, else 0.
int32_t TextToInt(std::string_view text);

std::string PadLeft(std::string_view text, int width);
void InsertCommas(std::string& digits);
std::string UpperCase(std::string_view text);
// The text with every control byte (0-31, 127) shown as "?", so text from a
// drop file or a data file never reaches a terminal as a control.
std::string Printable(std::string_view text);
std::string CenterText(std::string_view text);
std::string TwoDigits(std::string_view text);

}  // namespace util
