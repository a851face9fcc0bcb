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

namespace records {
namespace {

namespace fs = std::filesystem;

class DosCopyTest : public door::DoorTest {
 protected:
  DosCopyTest() {
    dir_ = fs::temp_directory_path() / "zembrit-dos-copy";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "DATA");
    home_ = fs::current_path();
    fs::current_path(dir_);
    ResetPlayerFile();
  }
  ~DosCopyTest() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  fs::path home_;
};

// One player record as DOS wrote it: index 0, "Ada", zero scores, "Never".
std::string StoredAda() {
  std::string record(kPlayerRecordSize, '\0');
  record[4] = 3;
  record.replace(5, 3, "Ada");
  record[53] = 5;
  record.replace(54, 5, "Never");
  return record;
}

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
  ClearBusy();
  EXPECT_FALSE(fs::exists("DATA/BUSY.$$$"));
}

}  // namespace
}  // namespace records
