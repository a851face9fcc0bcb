// The 6-byte floating-point number every score is held and stored in: an
// exponent byte biased by 129 (0 means zero, whatever follows) and a 40-bit
// little-endian field with the sign in its top bit and an implicit leading 1.
// A score keeps its six bytes as read, so a record read and written back is
// unchanged; arithmetic goes through double and is stored by the rounding
// rule.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace records {

struct Real6 {
  std::array<uint8_t, 6> Bytes{};

  // Exact: every Real6 is a double.
  double Value() const;
  // The value stored by the rounding rule: zero and values below the
  // smallest exponent become six zero bytes; the significand is cut to 40
  // bits and rounded by the first dropped bit alone, a carry raising the
  // exponent. A value too large ends the program with run-time error 205.
  static Real6 FromValue(double value);

  void Decode(std::span<const uint8_t, 6> bytes);
  void Encode(std::span<uint8_t, 6> bytes) const;
};

// A score as the screens show it: the digits of its whole part with
// thousands separators ("12,345"), "0" for zero or a negative value.
std::string ScoreText(const Real6& score);

// A score plus the points of a round or a bonus, stored back by the rule.
Real6 AddPoints(const Real6& score, int32_t points);

}  // namespace records
