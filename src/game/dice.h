// The dice: independent uniform faces 1 to 6 from a generator of the game's
// own (its sequence does not depend on the standard library's distribution
// code), seeded once per visit from the clock. A test host may choose the
// faces.
#pragma once

#include <cstdint>

namespace game {

void SeedDice(uint64_t seed);
void SeedDiceFromClock();
int RollFace();  // 1 to 6

}  // namespace game
