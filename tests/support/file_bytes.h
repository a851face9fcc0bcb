// Whole files as bytes, for tests that lay files down and read them back.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

// Every byte of the file; nothing when there is none.
std::string Slurp(const std::filesystem::path& path);

// The file made to hold exactly these bytes, with any directory it goes in.
void Spit(const std::filesystem::path& path, std::string_view bytes);

}  // namespace support
