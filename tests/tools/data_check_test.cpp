// zembrit-data check: what is wrong in an installation, one line each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/installation.h"
#include "records/installation_check.h"
#include "tools/data_tool_fixture.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using records::CheckInstallation;
using records::InstallationData;
using records::ReadInstallation;
using support::HallBytes;
using support::PlayerFileBytes;
using support::Spit;
using support::StatsBytes;
using support::StoredStats;
using support::TopTenBytes;

// ---- check -------------------------------------------------------------------

TEST_F(DataToolTest, CheckFindsNothingInAConsistentInstallation) {
  WriteGoodInstallation();
  Run run = Tool({"check", dir_.string()});
  EXPECT_EQ(run.Code, 0) << run.Out;
  EXPECT_NE(run.Out.find("No problems found"), std::string::npos);
}

using Line = std::vector<std::string>;  // pieces of one line, in order
// A piece of a line that stands for the installation's own path.
const std::string kInstallation = "<installation>";

// What show does with the damage: it shows what it can read, and stops with
// a message where the data directory or a data file is not one.
enum class Show { Works, Stops };

// A data directory damaged in one way, and what check says of it.
struct Damage {
  const char* Name;
  void (*Apply)(const fs::path& data);
  std::vector<Line> Reported;  // none: check finds nothing
  Show Shows = Show::Works;
  std::vector<std::string> ReadOnly = {};  // entries below the installation this user cannot write
};

void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.Name; }

class CheckTest : public DataToolTest, public ::testing::WithParamInterface<Damage> {};

const Damage kDamages[] = {
    {"PartialPlayerRecord",
     [](const fs::path& data) {
       Bytes file = PlayerFileBytes({{0, "Dana Whitfield"}, {1, "lee"}, {2, "Mo"}});
       file.resize(500);
       Spit(data / "Zembrit.Dat", file);
     },
     {{"data/Zembrit.Dat", "500 bytes", "not a multiple", "162", "14 bytes"}}},
    {"IndexOffItsPosition",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield"}, {5, "lee"}}));
     },
     {{"data/Zembrit.Dat record 1", "RecordIndex is 5", "position 1"}}},
    {"NegativeIndex",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{-1, "Dana"}}));
     },
     {{"record 0", "RecordIndex is -1", "position 0"}}},
    {"NameLengthOverCapacity",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kZero, kZero, 0, 10, 30, "Never", 0, 40}}));
     },
     {{"record 0", "Name", "length byte of 40", "capacity of 30"}}},
    {"LastPlayedLengthOverCapacity",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kZero, kZero, 0, 10, 30, "01/15/24", 0, -1, 9}}));
     },
     {{"record 0", "LastPlayed", "length byte of 9", "capacity of 8"}}},
    {"NegativeTotalScore",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kMinusOne}}));
     },
     {{"record 0", "TotalScore", "negative", "-1"}}},
    {"TodayScoreNotWhole",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana", kZero, kTwelveAndAHalf}}));
     },
     {{"record 0", "TodayScore", "not a whole number", "12.5"}}},
    {"SameNameInAnotherCase",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield"}, {1, "lee"}, {2, "DANA whitfield"}}));
     },
     {{"record 2", "DANA whitfield", "record 0", "Dana Whitfield"}}},
    {"SameFirstThirtyCharacters",
     [](const fs::path& data) {
       // The second one's length byte says 40: it reads as its first 30.
       Spit(data / "Zembrit.Dat",
            PlayerFileBytes(
                {{0, std::string(30, 'x')}, {1, std::string(30, 'X'), kZero, kZero, 0, 10, 30, "Never", 0, 40}}));
     },
     {{"record 1", "also record 0"}}},
    {"TopTenNameOverCapacity",
     [](const fs::path& data) {
       Bytes table = TopTenBytes({{"Dana", k100}});
       table[31 * 3] = 31;
       Spit(data / "HighScor.Dat", table);
     },
     {{"data/HighScor.Dat place 4", "Name", "length byte of 31"}}},
    {"TopTenNegativeScore",
     [](const fs::path& data) {
       Spit(data / "HighScor.Dat", TopTenBytes({{"Dana", kMinusOne}}));
     },
     {{"data/HighScor.Dat place 1", "Score", "negative"}}},
    {"TopTenWithoutAWholeRecord",
     [](const fs::path& data) { Spit(data / "HighScor.Dat", {}); },
     {{"data/HighScor.Dat", "no whole record", "0 bytes", "rebuilds the top ten from the players"}}},
    {"TopTenPartialRecord",
     [](const fs::path& data) {
       Bytes table = TopTenBytes({});
       table.resize(500);
       Spit(data / "HighScor.Dat", table);
     },
     {{"data/HighScor.Dat", "500 bytes", "not a multiple", "470"}}},
    {"StatsLastDayOverCapacity",
     [](const fs::path& data) {
       StoredStats stats = kGoodStats;
       stats.LastDayLength = 11;
       Spit(data / "Stats.Dat", StatsBytes(stats));
     },
     {{"data/Stats.Dat", "LastDay", "length byte of 11", "capacity of 10"}}},
    {"StatsHighScoreNotWhole",
     [](const fs::path& data) {
       StoredStats stats = kGoodStats;
       stats.HighScore = kAHalf;
       Spit(data / "Stats.Dat", StatsBytes(stats));
     },
     {{"data/Stats.Dat", "TodayHighScore", "not a whole number", "0.5"}}},
    {"StatsTwoRecords",
     [](const fs::path& data) {
       Bytes stats = StatsBytes(kGoodStats);
       Bytes twice = stats;
       twice.insert(twice.end(), stats.begin(), stats.end());
       Spit(data / "Stats.Dat", twice);
     },
     {{"data/Stats.Dat", "holds 2 records"}}},
    {"HallMonthOverCapacity",
     [](const fs::path& data) { Spit(data / "HallFame.Dat", HallBytes("Mar", {}, 0, 4)); },
     {{"data/HallFame.Dat", "Month", "length byte of 4", "capacity of 3"}}},
    {"HallNegativeScore",
     [](const fs::path& data) {
       Spit(data / "HallFame.Dat", HallBytes("Mar", {{7, {"Dana", kMinusOne}}}));
     },
     {{"data/HallFame.Dat Jul", "Score", "negative"}}},
    {"TwoSpellingsOfOneFile",
     [](const fs::path& data) {
       Spit(data / "ZEMBRIT.DAT", PlayerFileBytes({{0, "Dana Whitfield"}}));
     },
     {{"data/ZEMBRIT.DAT", "another spelling", "data/Zembrit.Dat"}}},

    // What the game takes in its stride.
    {"EmptyPlayerFile", [](const fs::path& data) { Spit(data / "Zembrit.Dat", {}); }, {}},
    {"NewInstallationWithoutFiles",
     [](const fs::path& data) {
       for (const char* name : {"Zembrit.Dat", "HighScor.Dat", "Stats.Dat", "HallFame.Dat"}) fs::remove(data / name);
     },
     {}},
    {"PlayerFileLinkedToAFile",
     [](const fs::path& data) {
       fs::rename(data / "Zembrit.Dat", data.parent_path() / "players.bin");
       fs::create_symlink("../players.bin", data / "Zembrit.Dat");
     },
     {}},
    {"NamesLikeATornTail",
     [](const fs::path& data) {
       for (const char* name :
            {"Zembrit.Dat.324.TORN", "Zembrit.Dat.x.torn", "Zembrit.Dat.324-.torn", "Zembrit.Dat..torn",
             "Zembrit.Dat.-2.torn", "Zembrit.Dat.torn", "Zembrit.Dat324.torn", "Stats.Dat.0.torn"}) {
         Spit(data / name, "x");
       }
       fs::create_directory(data / "Zembrit.Dat.0.torn");
     },
     {}},

    // The torn tails the game set aside, for the sysop to look at.
    {"TornTailSetAside",
     [](const fs::path& data) { Spit(data / "Zembrit.Dat.324.torn", Bytes(57, 'x')); },
     {{"data/Zembrit.Dat.324.torn: 57 bytes set aside from a torn player file"}}},
    {"EveryTornTailSetAside",
     [](const fs::path& data) {
       Spit(data / "Zembrit.Dat.324.torn", Bytes(57, 'x'));
       Spit(data / "Zembrit.Dat.324-2.torn", Bytes(10, 'y'));
       Spit(data / "ZEMBRIT.DAT.0.torn", Bytes(100, 'z'));
     },
     {{"data/Zembrit.Dat.324.torn: 57 bytes set aside"},
      {"data/Zembrit.Dat.324-2.torn: 10 bytes set aside"},
      {"data/ZEMBRIT.DAT.0.torn: 100 bytes set aside"}}},

    // Files of one record that hold less: the game makes new ones.
    {"TopTenCutShort",
     [](const fs::path& data) { Spit(data / "HighScor.Dat", TopTenBytes({}).substr(0, 469)); },
     {{"data/HighScor.Dat", "no whole record", "469 bytes", "rebuilds the top ten"}}},
    {"StatsWithoutAWholeRecord",
     [](const fs::path& data) { Spit(data / "Stats.Dat", StatsBytes(kGoodStats).substr(0, 390)); },
     {{"data/Stats.Dat", "no whole record", "390 bytes", "losing the sysop's settings and the day's high score"}}},
    {"HallWithoutAWholeRecord",
     [](const fs::path& data) { Spit(data / "HallFame.Dat", {}); },
     {{"data/HallFame.Dat", "no whole record", "0 bytes", "losing the champions"}}},

    // Something else where the game wants a directory or a file.
    {"DataDirectoryIsAFile",
     [](const fs::path& data) {
       fs::remove_all(data);
       Spit(data, "x");
     },
     {{"data: a file where the data directory should be"}},
     Show::Stops},
    {"DataDirectoryIsALinkToNothing",
     [](const fs::path& data) {
       fs::remove_all(data);
       fs::create_directory_symlink("gone", data);
     },
     {{"data: a link to nothing (gone) where the data directory should be"}},
     Show::Stops},
    {"TwoSpellingsOfTheDataDirectory",
     [](const fs::path& data) { fs::create_directory(data.parent_path() / "DATA"); },
     {{"DATA: another spelling of data, which is the one read here"}}},
    {"PlayerFileIsADirectory",
     [](const fs::path& data) {
       fs::remove(data / "Zembrit.Dat");
       fs::create_directory(data / "Zembrit.Dat");
     },
     {{"data/Zembrit.Dat: a directory where the player file should be"}},
     Show::Stops},
    {"StatsIsAFifo",
     [](const fs::path& data) {
       fs::remove(data / "Stats.Dat");
       ASSERT_EQ(mkfifo((data / "Stats.Dat").c_str(), 0644), 0);
     },
     {{"data/Stats.Dat: a FIFO where the stats file should be"}},
     Show::Stops},
    {"HallIsALinkToADevice",
     [](const fs::path& data) {
       fs::remove(data / "HallFame.Dat");
       fs::create_symlink("/dev/zero", data / "HallFame.Dat");
     },
     {{"data/HallFame.Dat: a link to a character device (/dev/zero) where the hall-of-fame file should be"}},
     Show::Stops},
    {"TopTenIsALinkToADirectory",
     [](const fs::path& data) {
       fs::remove(data / "HighScor.Dat");
       fs::create_directory_symlink(".", data / "HighScor.Dat");
     },
     {{"data/HighScor.Dat: a link to a directory (.)"}},
     Show::Stops},
    {"BulletinIsADirectory",
     [](const fs::path& data) { fs::create_directory(data.parent_path() / "ZMB_TOP.ANS"); },
     {{"ZMB_TOP.ANS: a directory where the bulletin should be"}}},

    // Entries the user running the game may not write.
    {"InstallationNotWritable",
     [](const fs::path&) {},
     {{kInstallation, ": cannot be written by this user"}},
     Show::Works,
     {"."}},
    {"DataDirectoryNotWritable",
     [](const fs::path&) {},
     {{"data: cannot be written by this user"}},
     Show::Works,
     {"data"}},
    {"PlayerFileNotWritable",
     [](const fs::path&) {},
     {{"data/Zembrit.Dat: cannot be written by this user"}},
     Show::Works,
     {"data/Zembrit.Dat"}},
    {"HallNotWritable",
     [](const fs::path&) {},
     {{"data/HallFame.Dat: cannot be written"}},
     Show::Works,
     {"data/HallFame.Dat"}},
};

TEST_P(CheckTest, ReportsWhatIsWrong) {
  const Damage& damage = GetParam();
  WriteGoodInstallation();
  damage.Apply(dir_ / "data");
  readOnly_ = damage.ReadOnly;
  Run run = Tool({"check", dir_.string()});
  EXPECT_EQ(run.Err, "");
  for (Line line : damage.Reported) {
    std::replace(line.begin(), line.end(), kInstallation, dir_.string());
    EXPECT_TRUE(HasLine(run.Out, line)) << testing::PrintToString(line) << " in\n" << run.Out;
  }
  if (damage.Reported.empty()) {
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out, "No problems found.\n");
  } else {
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Out.find("found."), std::string::npos) << run.Out;
  }
  Run show = Tool({"show", dir_.string()});
  EXPECT_EQ(show.Code, damage.Shows == Show::Works ? 0 : 2) << show.Err;
}

INSTANTIATE_TEST_SUITE_P(Damages, CheckTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DataToolTest, CheckReportsEveryProblemItFinds) {
  Write("data/Zembrit.Dat", PlayerFileBytes({{3, "Dana", kMinusOne}, {1, "dana", kZero, kTwelveAndAHalf}}));
  std::vector<std::string> problems = CheckInstallation(ReadInstallation(dir_), Writable());
  auto reported = [&](std::string_view a, std::string_view b) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(a) != std::string::npos && p.find(b) != std::string::npos;
    });
  };
  EXPECT_TRUE(reported("record 0", "RecordIndex is 3"));
  EXPECT_TRUE(reported("record 0", "TotalScore is negative"));
  EXPECT_TRUE(reported("record 1", "TodayScore is not a whole number"));
  EXPECT_TRUE(reported("record 1", "also record 0"));
  EXPECT_FALSE(reported("record 1", "RecordIndex"));
}

// ---- Damaged files of every shape --------------------------------------------

TEST_F(DataToolTest, ReadsEveryLengthOfThePlayerFile) {
  Bytes full = PlayerFileBytes({{0, "Dana Whitfield", k12345}, {1, "lee", k100}});
  for (size_t length = 0; length <= full.size(); ++length) {
    Write("data/Zembrit.Dat", Bytes(full.begin(), full.begin() + static_cast<long>(length)));
    InstallationData data = ReadInstallation(dir_);
    EXPECT_EQ(data.Players.size(), length / 162) << length;
    bool partial = length % 162 != 0;
    EXPECT_EQ(Tool({"check", dir_.string()}).Code, partial ? 1 : 0) << length;
  }
}

}  // namespace
}  // namespace tools
