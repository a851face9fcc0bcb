#include "door/host/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace door {

namespace {

// The glyph of every byte, as the PC's character generator draws it.
// clang-format off
constexpr std::array<char16_t, 256> kGlyphs = {
    // 0x00-0x1F: the control bytes' glyphs
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7F: ASCII, with the house glyph for DEL
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80-0xFF
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// (code point, byte) for bytes 1-255, sorted by code point, for the way back.
using ReverseTable = std::array<std::pair<char16_t, uint8_t>, 255>;

ReverseTable BuildReverse() {
  ReverseTable table{};
  for (int b = 1; b < 256; ++b) {
    table[static_cast<size_t>(b - 1)] = {kGlyphs[static_cast<size_t>(b)], static_cast<uint8_t>(b)};
  }
  std::sort(table.begin(), table.end());
  return table;
}

const ReverseTable& Reverse() {
  static const ReverseTable table = BuildReverse();
  return table;
}

bool IsControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
  if (codePoint > 0xFFFF) return std::nullopt;
  const ReverseTable& table = Reverse();
  auto it = std::lower_bound(table.begin(), table.end(), static_cast<char16_t>(codePoint),
                             [](const auto& entry, char16_t cp) { return entry.first < cp; });
  if (it == table.end() || it->first != codePoint) return std::nullopt;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t cp) {
  auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

void AppendCp437AsUtf8(std::string& out, uint8_t byte) { AppendUtf8(out, Cp437ToUnicode(byte)); }

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) AppendCp437AsUtf8(out, static_cast<uint8_t>(c));
  return out;
}

uint8_t TypedCp437(char32_t codePoint) {
  std::optional<uint8_t> b =
      codePoint < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(codePoint)) : UnicodeToCp437(codePoint);
  if (!b || IsControlByte(*b)) return '?';
  return *b;
}

namespace {

// UTF-8 to code page 437, '?' for what has no byte there. ASCII controls are
// kept when the writer put them there itself, else they are '?' too, as is
// every glyph of a control byte.
std::string ToCp437(std::string_view utf8, bool keepAsciiControls) {
  std::string out;
  Utf8Decoder decoder;
  auto typed = [keepAsciiControls](char32_t cp) -> char {
    if (cp < 0x80 && keepAsciiControls) return static_cast<char>(cp);
    return static_cast<char>(TypedCp437(cp));
  };
  for (size_t i = 0; i < utf8.size();) {
    switch (decoder.Feed(static_cast<uint8_t>(utf8[i]))) {
      case Utf8Decoder::Step::kIncomplete: ++i; break;
      case Utf8Decoder::Step::kComplete:
        out.push_back(typed(decoder.CodePoint()));
        ++i;
        break;
      case Utf8Decoder::Step::kInvalid:
        out.push_back('?');
        ++i;
        break;
      case Utf8Decoder::Step::kInvalidRetry:
        out.push_back('?');  // the byte is fed again from a fresh state
        break;
    }
  }
  if (decoder.Pending()) out.push_back('?');
  return out;
}

// The lead bytes of the longer forms: how many continuation bytes follow,
// the lead's own bits of the code point, and the smallest code point the
// form may carry (anything less is an overlong form).
struct LeadRow {
  uint8_t First;
  uint8_t Last;
  int Needed;
  uint8_t Bits;
  char32_t Minimum;
};
constexpr LeadRow kLeads[] = {
    {0xC2, 0xDF, 1, 0x1F, 0x80},
    {0xE0, 0xEF, 2, 0x0F, 0x800},
    {0xF0, 0xF4, 3, 0x07, 0x10000},
};

bool Valid(char32_t codePoint, char32_t minimum) {
  bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint >= minimum && codePoint <= 0x10FFFF && !surrogate;
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) { return ToCp437(utf8, false); }

std::string ConsoleTextToCp437(std::string_view utf8) { return ToCp437(utf8, true); }

Utf8Decoder::Step Utf8Decoder::Feed(uint8_t b) {
  if (needed_ == 0) return Lead(b);
  if ((b & 0xC0) != 0x80) {
    needed_ = 0;
    return Step::kInvalidRetry;
  }
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  if (--needed_ > 0) return Step::kIncomplete;
  return Valid(codePoint_, minimum_) ? Step::kComplete : Step::kInvalid;
}

Utf8Decoder::Step Utf8Decoder::Lead(uint8_t b) {
  if (b < 0x80) {
    codePoint_ = b;
    return Step::kComplete;
  }
  for (const LeadRow& row : kLeads) {
    if (b < row.First || b > row.Last) continue;
    needed_ = row.Needed;
    codePoint_ = b & row.Bits;
    minimum_ = row.Minimum;
    return Step::kIncomplete;
  }
  return Step::kInvalid;  // a stray continuation byte or a byte UTF-8 never uses
}

}  // namespace door
