// The game's rules and keys: four pages of cyan text, each ended by the
// PAUSE prompt.
#pragma once

namespace screen {

void ShowHelp();

}  // namespace screen
