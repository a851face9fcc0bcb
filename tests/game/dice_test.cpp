// The dice: fair and independent faces from the game's own generator, one
// sequence per seed, and the faces a test host chooses taking precedence.
#include "game/dice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/door_fixture.h"
#include "support/forced_dice.h"

namespace game {
namespace {

class DiceTest : public door::DoorTest {
 protected:
  support::ForcedDice dice;
};

std::vector<int> Rolls(int count) {
  std::vector<int> faces;
  for (int i = 0; i < count; ++i) faces.push_back(RollFace());
  return faces;
}

// Bounds some eight standard deviations wide: a fair die does not fail
// them, a skewed reduction or a generator with short cycles does.
TEST_F(DiceTest, AMillionRollsShowEveryFaceEquallyOften) {
  SeedDice(20240601);
  constexpr int kRolls = 1'000'000;
  std::array<int, 7> counts{};
  std::array<std::array<int, 7>, 7> pairs{};
  int previous = RollFace();
  for (int i = 0; i < kRolls; ++i) {
    int face = RollFace();
    ASSERT_GE(face, 1);
    ASSERT_LE(face, 6);
    ++counts[static_cast<size_t>(face)];
    ++pairs[static_cast<size_t>(previous)][static_cast<size_t>(face)];
    previous = face;
  }
  for (int face = 1; face <= 6; ++face) {
    EXPECT_NEAR(counts[static_cast<size_t>(face)], kRolls / 6, 3000) << "face " << face;
    for (int next = 1; next <= 6; ++next) {
      EXPECT_NEAR(pairs[static_cast<size_t>(face)][static_cast<size_t>(next)], kRolls / 36, 1500)
          << face << " then " << next;
    }
  }
}

TEST_F(DiceTest, ASeedGivesItsOwnSequence) {
  SeedDice(1);
  std::vector<int> first = Rolls(40);
  SeedDice(1);
  EXPECT_EQ(Rolls(40), first);
  SeedDice(2);
  EXPECT_NE(Rolls(40), first);
}

TEST_F(DiceTest, TheClockSeedChangesWithTheClock) {
  host.SetClock({1994, 9, 30, 15, 7, 0, 0});
  SeedDiceFromClock();
  std::vector<int> first = Rolls(40);
  SeedDiceFromClock();
  EXPECT_EQ(Rolls(40), first);
  host.AdvanceMs(10);
  SeedDiceFromClock();
  EXPECT_NE(Rolls(40), first);
}

TEST_F(DiceTest, ChosenFacesComeFirstAndLeaveTheGeneratorAlone) {
  SeedDice(99);
  std::vector<int> own = Rolls(10);
  SeedDice(99);
  dice.Force("6152");
  EXPECT_EQ(Rolls(4), (std::vector<int>{6, 1, 5, 2}));
  EXPECT_EQ(Rolls(10), own);
}

}  // namespace
}  // namespace game
