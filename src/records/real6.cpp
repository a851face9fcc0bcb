#include "records/real6.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "door/program_end.h"
#include "util/text_format.h"

namespace records {

namespace {

constexpr int kBias = 129;
constexpr int kFractionBits = 39;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleFractionBits = 52;
constexpr uint64_t kSignBit = uint64_t{1} << 39;
constexpr uint64_t kFractionMask = kSignBit - 1;
constexpr uint64_t kSignificandLimit = uint64_t{1} << 40;  // one past the largest 40-bit significand

// The 40-bit field of bytes 1 to 5, byte 1 lowest.
uint64_t Field(const std::array<uint8_t, 6>& bytes) {
  uint64_t field = 0;
  for (int i = 5; i >= 1; --i) field = (field << 8) | bytes[i];
  return field;
}

Real6 FromParts(int exponent, uint64_t significand, bool negative) {
  uint64_t field = (significand & kFractionMask) | (negative ? kSignBit : 0);
  Real6 real;
  real.Bytes[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    real.Bytes[i] = static_cast<uint8_t>(field & 0xFF);
    field >>= 8;
  }
  return real;
}

}  // namespace

// The same number laid out as a double: the sign to the top, the exponent
// moved from its bias to the double's, the 39 fraction bits to the top of
// the double's 52. Every exponent of a Real6 is a normal double's.
double Real6::Value() const {
  if (Bytes[0] == 0) return 0.0;
  const uint64_t field = Field(Bytes);
  const auto exponent = static_cast<uint64_t>(Bytes[0] - kBias + kDoubleBias);
  const uint64_t bits = ((field & kSignBit) << (63 - 39)) | (exponent << kDoubleFractionBits) |
                        ((field & kFractionMask) << (kDoubleFractionBits - kFractionBits));
  return std::bit_cast<double>(bits);
}

Real6 Real6::FromValue(double value) {
  if (std::isnan(value)) throw door::RunTimeError{207, "invalid floating-point operation"};
  if (value == 0.0) return Real6{};
  if (std::isinf(value)) throw door::RunTimeError{205, "floating-point overflow"};

  int binaryExponent = 0;
  const double fraction = std::frexp(std::fabs(value), &binaryExponent);  // in [0.5, 1)
  int exponent = binaryExponent - 1 + kBias;
  if (exponent <= 0) return Real6{};  // below the smallest: zero, before any rounding

  // 41 bits: the 40 kept and the first dropped one; the bits below are ignored.
  const auto withRoundingBit = static_cast<uint64_t>(std::ldexp(fraction, 41));
  uint64_t significand = (withRoundingBit >> 1) + (withRoundingBit & 1);
  if (significand == kSignificandLimit) {  // the carry ran out of the top
    significand >>= 1;
    ++exponent;
  }
  if (exponent > 255) throw door::RunTimeError{205, "floating-point overflow"};
  return FromParts(exponent, significand, value < 0);
}

void Real6::Decode(std::span<const uint8_t, 6> bytes) { std::copy(bytes.begin(), bytes.end(), Bytes.begin()); }

void Real6::Encode(std::span<uint8_t, 6> bytes) const { std::copy(Bytes.begin(), Bytes.end(), bytes.begin()); }

Real6 AddPoints(const Real6& score, int32_t points) { return Real6::FromValue(score.Value() + points); }

std::string ScoreText(const Real6& score) {
  std::string digits = util::RealToText(score.Value(), 10);
  util::InsertCommas(digits);
  return digits;
}

}  // namespace records
