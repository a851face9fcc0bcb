// One round: the stop dice, the play dice, blanking and scoring, press or
// stop, BUSTED, free rounds.
#pragma once

#include <array>
#include <cstdint>

namespace game {

struct RoundState {
  std::array<uint8_t, 2> StopDice{1, 1};
  std::array<uint8_t, 5> PlayDice{1, 1, 1, 1, 1};
  std::array<bool, 5> DieInPlay{true, true, true, true, true};
  uint8_t DiceInPlay = 5;
  int32_t RoundTotal = 0;
  int16_t FreeRoundPoints = 0;
  bool FreeRoundWon = false;
  bool RoundQuit = false;
};

extern RoundState Round;

void ResetRound();

void BeginRound();
void PlayRound();
void RollStopDice();
void RollPlayDice();
void ScoreRoll();
void RedrawBoard();

}  // namespace game
