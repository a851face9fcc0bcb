// The dice: independent uniform faces 1 to 6 from a generator of the game's
// own (its sequence does not depend on the standard library's distribution
// code), seeded once per visit from the clock. A test may put a source of
// chosen faces in its place.
#pragma once

#include <cstdint>

namespace game {

void SeedDice(uint64_t seed);
void SeedDiceFromClock();
int RollFace();  // 1 to 6

// Faces chosen in place of the generator's.
class DiceSource {
 public:
  virtual ~DiceSource() = default;
  // The next face, 1 to 6; 0 to let the generator roll this one.
  virtual int NextFace() = 0;
};
// nullptr: the generator alone.
void UseDiceSource(DiceSource* source);

}  // namespace game
