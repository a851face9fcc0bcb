// What the sysop's tool writes of an installation, safe for a terminal and
// true to the files: a text of a data file as its code page 437 glyphs, a
// path or a message of the system cleaned of controls, a score as stored.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "records/counted_string.h"
#include "records/real6.h"

namespace records {

// A text from a data file: code page 437, shown as its glyphs, so a control
// byte comes out as the PC's picture of it and never as a control.
std::string FromCp437(std::string_view text);

template <size_t N>
std::string FromField(const CountedString<N>& field) {
  return FromCp437(field.Text());
}

// A text as the system gave it (a path, a message): valid UTF-8 with every
// control character (C0, DEL, C1) and every byte that is not UTF-8 replaced
// by U+FFFD.
std::string CleanUtf8(std::string_view text);
std::string ShownPath(const std::filesystem::path& path);

bool IsWhole(double value);
// The shortest text that reads back as the value, in std::to_chars's own
// choice of form: "12345", "12.5", "1e+05".
std::string ShortestNumber(double value);
// The true value of a score, with thousands separators when it is whole;
// unlike the game's screens, a negative or broken score shows as it is.
std::string StoredScoreText(const Real6& score);

}  // namespace records
