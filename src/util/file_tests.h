// The file tests of the installation's tidy and the file copy, on names
// written as DOS wrote them ("\\" separators, "*" and "?" patterns).
#pragma once

#include <string>
#include <string_view>

namespace util {

// The DOS separator is this platform's "/".
std::string PlatformPath(std::string_view path);
bool DirExists(std::string_view path);
// Any entry of that name, or one that a pattern in it matches.
bool FileExists(std::string_view name);

}  // namespace util
