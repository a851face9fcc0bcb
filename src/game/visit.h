// One run of the program is one visit of one caller.
#pragma once

#include <string_view>

namespace game {

inline constexpr std::string_view ProductName = "Zembrit";
inline constexpr std::string_view VersionText = "v1.1";

// The visit after the door has started.
void RunVisit();

}  // namespace game
