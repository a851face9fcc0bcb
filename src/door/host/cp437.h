// Code page 437, the PC's character set, and its Unicode glyphs. The door
// keeps every text in code page 437; a terminal speaks UTF-8. Bytes 1-31 and
// 127 are glyphs here (☺ ... ▼, ⌂), as the PC screen draws them; byte 0 is
// drawn as a blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace door {

// The Unicode character the PC screen shows for a byte. Never a control
// character: byte 0 gives U+0020.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is this character, or nothing when code page 437 has
// no such glyph. Inverse of Cp437ToUnicode for bytes 1-255.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 encoding of a code point (a valid scalar value).
void AppendUtf8(std::string& out, char32_t codePoint);

// Appends the glyph of one byte, in UTF-8.
void AppendCp437AsUtf8(std::string& out, uint8_t byte);

// A code page 437 string as the UTF-8 of its glyphs (the screen's view of it:
// control bytes come out as their glyphs, never as controls).
std::string Cp437ToUtf8(std::string_view cp437);

// A typed character's byte: '?' for a character code page 437 lacks, a
// control character, and a glyph of bytes 0-31 or 127 (a typed heart is
// not Ctrl-C).
uint8_t TypedCp437(char32_t codePoint);

// Typed text to code page 437: every character becomes its byte; a character
// code page 437 lacks, a byte that is not part of valid UTF-8, a control
// character and a glyph of bytes 0-31 or 127 all become '?', so typed text
// never carries a control byte.
std::string Utf8ToCp437(std::string_view utf8);

// The door's console text (UTF-8, with its own BELs and line ends) for a
// reader in code page 437: ASCII as it is, every other character as its
// byte, '?' where code page 437 has none or its byte is a control.
std::string ConsoleTextToCp437(std::string_view utf8);

// One step of a UTF-8 decoder, for input that arrives a byte at a time
// (the sysop's keys, the caller's): its state is how many continuation
// bytes the character still needs. Feed bytes; each call says whether a
// character is complete, still incomplete, or the input was not valid UTF-8
// (then the byte that broke the sequence has not been taken and must be fed
// again from a fresh state). An overlong form, a surrogate or a code point
// past U+10FFFF is found invalid once its last byte is in.
class Utf8Decoder {
 public:
  enum class Step { kIncomplete, kComplete, kInvalid, kInvalidRetry };

  // kComplete: CodePoint() is ready. kInvalid: the byte was taken and the
  // character is lost. kInvalidRetry: the pending character is lost and this
  // byte was not taken.
  Step Feed(uint8_t byte);
  char32_t CodePoint() const { return codePoint_; }
  bool Pending() const { return needed_ > 0; }
  void Reset() { needed_ = 0; }

 private:
  Step Lead(uint8_t byte);

  char32_t codePoint_ = 0;
  char32_t minimum_ = 0;
  int needed_ = 0;  // continuation bytes still to come
};

}  // namespace door
