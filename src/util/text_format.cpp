#include "util/text_format.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace util {

namespace {

constexpr size_t kMaxText = 255;
constexpr char kDigitChars[] = "0123456789ABCDEF";

std::string Cut(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// The outcome of reading a number: its value, or the position of the first
// character the reading could not use.
struct Reading {
  std::optional<int32_t> Value;
  size_t FailedAt = 0;
};

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

int32_t HeldToInt32(bool negative, uint64_t magnitude) {
  constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
  if (negative) {
    if (magnitude > kMaxPositive + 1) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > kMaxPositive) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(magnitude);
}

Reading ReadWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // Digits past 2^32 change nothing but the held value, so the magnitude
  // stops growing there and can never overflow.
  constexpr uint64_t kCeiling = uint64_t{1} << 32;
  uint64_t magnitude = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    int d = DigitValue(text[i], base);
    if (d < 0) break;
    magnitude = magnitude * base + d;
    if (magnitude > kCeiling) magnitude = kCeiling;
  }
  if (digits == 0 || i < text.size()) return {std::nullopt, i};
  return {HeldToInt32(negative, magnitude), i};
}

// The digits of a whole, non-negative double in a base: its binary mantissa
// written in that base, then doubled once per power of two it carries. Exact
// for every double, unlike dividing by powers of the base.
std::string WholeDigits(double whole, int base) {
  int exponent = 0;
  double fraction = std::frexp(whole, &exponent);  // whole = fraction * 2^exponent
  constexpr int kMantissaBits = std::numeric_limits<double>::digits;
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, kMantissaBits));
  int shift = exponent - kMantissaBits;
  if (shift < 0) {
    mantissa >>= -shift;  // only zero bits fall off: the value is whole
    shift = 0;
  }
  std::vector<int> digits;  // least significant first
  do {
    digits.push_back(static_cast<int>(mantissa % base));
    mantissa /= base;
  } while (mantissa > 0);
  for (int s = 0; s < shift; ++s) {
    int carry = 0;
    for (int& d : digits) {
      int doubled = d * 2 + carry;
      d = doubled % base;
      carry = doubled / base;
    }
    if (carry > 0) digits.push_back(carry);
  }
  std::string text;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += kDigitChars[*it];
  return Cut(std::move(text));
}

}  // namespace

std::string IntToText(int32_t value) { return std::to_string(value); }

std::string RealToText(double value, int base) {
  if (base < 2 || base > 16) base = 10;  // every caller passes 10
  // Zero, negatives, values below 1 (whose whole part is 0) and values no
  // score can hold all read as 0.
  if (!std::isfinite(value) || value < 1) return "0";
  return WholeDigits(std::floor(value), base);
}

std::optional<int32_t> WholeNumber(std::string_view text) { return ReadWholeNumber(text).Value; }

int32_t TextToInt(std::string_view text) {
  Reading whole = ReadWholeNumber(text);
  if (whole.Value) return *whole.Value;
  return ReadWholeNumber(text.substr(0, whole.FailedAt)).Value.value_or(0);
}

std::string PadLeft(std::string_view text, int width) {
  auto length = static_cast<int64_t>(text.size());
  if (length > width) return Cut(std::string(text));
  // One blank more than the width needs: the score columns are built on this.
  auto blanks = static_cast<size_t>(width - length + 1);
  if (blanks > kMaxText) blanks = kMaxText;
  return Cut(std::string(blanks, ' ') + std::string(text));
}

void InsertCommas(std::string& digits) {
  // Positions are 1-based: a comma goes before every third digit from the end.
  for (auto i = static_cast<int64_t>(digits.size()) - 2; i > 1; i -= 3) {
    digits.insert(static_cast<size_t>(i - 1), 1, ',');
  }
  digits = Cut(std::move(digits));
}

std::string UpperCase(std::string_view text) {
  std::string upper(text.substr(0, kMaxText));
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

std::string CenterText(std::string_view text) {
  auto blanks = 40 - static_cast<int64_t>(text.size() / 2);
  if (blanks <= 0) return Cut(std::string(text));
  return Cut(std::string(static_cast<size_t>(blanks), ' ') + std::string(text));
}

std::string TwoDigits(std::string_view text) {
  if (text.size() > 2) return std::string(text.substr(text.size() - 2));
  if (text.size() == 1) return "0" + std::string(text);
  return std::string(text);
}

}  // namespace util
