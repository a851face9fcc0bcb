// A data directory copied from a DOS installation carries its names in
// capitals: DATA/ZEMBRIT.DAT and the rest. The game must use those files, not
// start a new installation beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "door/door_session.h"
#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/player_file.h"
#include "support/door_fixture.h"
#include "support/scratch_dir.h"
#include "support/stored_records.h"

namespace records {
namespace {

namespace fs = std::filesystem;

class DosCopyTest : public door::DoorTest {
 protected:
  DosCopyTest() {
    fs::create_directory("DATA");
    ResetPlayerFile();
  }

  support::ScratchDir scratch_{support::Enter::Yes};
};

// One player record as DOS wrote it: index 0, "Ada", zero scores, "Never".
std::string StoredAda() { return support::PlayerBytes({0, "Ada", 0, 0, 0, 0, 0, "Never"}); }

TEST_F(DosCopyTest, FindsTheFilesWhateverTheirCase) {
  std::ofstream("DATA/ZEMBRIT.DAT", std::ios::binary) << StoredAda();
  EXPECT_EQ(OnDisk(kPlayerFile), "DATA/ZEMBRIT.DAT");
  EXPECT_EQ(OnDisk(kStatsFile), "DATA/Stats.Dat");  // a new file goes beside them

  door::DoorSession.UserName = "ADA";
  FindOrAddPlayer();
  EXPECT_EQ(Players.CurrentPlayer.Name.Text(), "Ada");
  EXPECT_EQ(Players.PlayerCount, 1);
  EXPECT_FALSE(fs::exists("data"));  // no second installation beside the copied one
  EXPECT_EQ(fs::file_size("DATA/ZEMBRIT.DAT"), kPlayerRecordSize);
}

TEST_F(DosCopyTest, ALockLeftInCapitalsIsSeenAndCleared) {
  std::ofstream("DATA/BUSY.$$$") << "BUSY BUSY BUSY\r\n";
  EXPECT_TRUE(CheckBusy());
  EXPECT_TRUE(ClearStaleBusy());
  EXPECT_FALSE(fs::exists("DATA/BUSY.$$$"));
}

}  // namespace
}  // namespace records
