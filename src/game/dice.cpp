#include "game/dice.h"

#include <cstdint>

#include "door/host/host.h"

namespace game {

namespace {

// splitmix64: one 64-bit state, every output a full-period scramble of it.
// Small, fast and good enough that six faces come out independent.
uint64_t State = 0x5A3B'1C0D'9E8F'7061ull;
DiceSource* Chosen = nullptr;

uint64_t NextRandom() {
  State += 0x9E37'79B9'7F4A'7C15ull;
  uint64_t z = State;
  z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
  return z ^ (z >> 31);
}

// The largest multiple of six that fits: outputs at or above it are drawn
// again, so each face takes exactly the same share of the accepted values.
constexpr uint64_t kAcceptBelow = UINT64_MAX - UINT64_MAX % 6;

int FaceFromGenerator() {
  uint64_t value = NextRandom();
  while (value >= kAcceptBelow) value = NextRandom();
  return static_cast<int>(value % 6) + 1;
}

}  // namespace

void SeedDice(uint64_t seed) { State = seed; }

void SeedDiceFromClock() {
  door::Host& host = door::TheHost();
  door::ClockTime now = host.Now();
  uint64_t seed = static_cast<uint64_t>(now.Year);
  for (int part : {now.Month, now.Day, now.Hour, now.Minute, now.Second, now.Hundredths}) {
    seed = seed * 100 + static_cast<uint64_t>(part);
  }
  // The millisecond count tells apart two visits started in the same
  // hundredth of a second on different nodes.
  SeedDice(seed ^ (host.MonotonicMs() * 0x9E37'79B9'7F4A'7C15ull));
}

void UseDiceSource(DiceSource* source) { Chosen = source; }

int RollFace() {
  const int chosen = Chosen != nullptr ? Chosen->NextFace() : 0;
  return chosen >= 1 && chosen <= 6 ? chosen : FaceFromGenerator();
}

}  // namespace game
