// A row of a screen as the tests compare it: trailing blanks removed.
#pragma once

#include <string>

namespace support {

inline std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace support
