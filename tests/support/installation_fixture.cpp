#include "support/installation_fixture.h"

#include <filesystem>

#include "game/round.h"
#include "game/visit.h"
#include "records/daily_stats.h"
#include "records/hall_of_fame.h"
#include "records/high_scores.h"
#include "records/player_file.h"

namespace support {

void ResetGameState() {
  records::ResetDailyStats();
  records::ResetHallOfFame();
  records::ResetHighScores();
  records::ResetPlayerFile();
  game::ResetRound();
}

InstallationTest::InstallationTest() {
  std::filesystem::create_directory("data");
  ResetGameState();
}

InstallationTest::~InstallationTest() { ResetGameState(); }

}  // namespace support
