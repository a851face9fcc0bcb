// Dice whose faces a test chooses: in use while it lives; once the chosen
// faces are used up, the game's generator rolls again.
#pragma once

#include <deque>
#include <string_view>

#include "game/dice.h"

namespace support {

class ForcedDice : public game::DiceSource {
 public:
  ForcedDice() { game::UseDiceSource(this); }
  ~ForcedDice() override { game::UseDiceSource(nullptr); }
  ForcedDice(const ForcedDice&) = delete;
  ForcedDice& operator=(const ForcedDice&) = delete;

  // Faces the next rolls will show, in order, e.g. "123456".
  void Force(std::string_view faces) {
    for (char c : faces) faces_.push_back(c - '0');
  }
  void Clear() { faces_.clear(); }
  bool UsedUp() const { return faces_.empty(); }

  int NextFace() override {
    if (faces_.empty()) return 0;
    const int face = faces_.front();
    faces_.pop_front();
    return face;
  }

 private:
  std::deque<int> faces_;
};

}  // namespace support
