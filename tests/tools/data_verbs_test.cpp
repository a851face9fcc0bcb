// zembrit-data's verbs on the simulated host: the settings with the sysop
// menu's parse and limits, the top ten and the bulletin made again from the
// players, a player removed or given the day back, the lock waited for, the
// dry runs, and the refusal of data that check finds wrong.
#include "tools/data_verbs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "door/host/files.h"
#include "game/visit_harness.h"
#include "records/bulletin.h"
#include "records/high_scores.h"
#include "records/record_layouts.h"
#include "support/faulty_files.h"
#include "support/installation_fixture.h"
#include "support/played_data.h"
#include "support/sim_host.h"
#include "tools/data_tool_fixture.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using support::PlayerFileBytes;
using support::Slurp;
using support::StatsBytes;
using support::StoredPlayer;
using support::StoredStats;
using support::TopTenBytes;

class DataVerbsTest : public DataToolTest {
 protected:
  DataVerbsTest() {
    door::UseHost(host_);
    support::ResetGameState();
  }
  ~DataVerbsTest() override { support::ResetGameState(); }

  records::DailyStats Stats() const { return support::StoredStatsOf(dir_); }
  records::HighScoreTable TopTen() const { return support::StoredTopTenOf(dir_); }
  std::string PlayerFile() const { return Slurp(dir_ / "data/Zembrit.Dat"); }
  Run Verb(std::vector<std::string> args) {
    args.push_back(dir_.string());
    return Tool(args);
  }
  void ExpectACleanCheck() {
    Run check = Tool({"check", dir_.string()});
    EXPECT_EQ(check.Code, 0) << check.Out;
  }

  door::SimHost host_;
};

// ---- set ---------------------------------------------------------------------------

struct SettingCase {
  std::vector<std::string> Words;
  int Code;
  int16_t Turns = 10;  // the good installation's settings, unless the case sets one
  int16_t Level = 255;
  uint8_t Bells = 1;
};

// The entry field of the sysop menu: three characters, from a number on.
const SettingCase kSettingCases[] = {
    {{"turns", "999"}, 0, 999},
    {{"turns", "-99"}, 0, -99},
    {{"turns", "0"}, 0, 0},
    {{"turns", "007"}, 0, 7},
    {{"turns", "12a"}, 0, 12},  // the menu takes the digits before a slip
    {{"level", "0"}, 0, 10, 0},
    {{"level", "100"}, 0, 10, 100},
    {{"bells", "off"}, 0, 10, 255, 0},
    {{"bells", "OFF"}, 0, 10, 255, 0},
    {{"bells", "on"}, 0},
    {{"turns", "1000"}, 2},  // a fourth character the field has no room for
    {{"turns", "-100"}, 2},
    {{"level", "a12"}, 2},  // what the menu keeps the value for
    {{"level", "-"}, 2},
    {{"turns", "+5"}, 2},
    {{"bells", "maybe"}, 2},
    {{"speed", "5"}, 2},
};

TEST_F(DataVerbsTest, SetTakesWhatTheSysopMenuTakesWithItsLimits) {
  for (const SettingCase& c : kSettingCases) {
    WriteGoodInstallation();
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.Words.begin(), c.Words.end());
    Run run = Verb(args);
    const std::string shown = testing::PrintToString(c.Words);
    EXPECT_EQ(run.Code, c.Code) << shown << run.Err;
    if (c.Code == 2) {
      EXPECT_NE(run.Err.find("Usage: zembrit-data"), std::string::npos) << shown;
    }
    const records::DailyStats stats = Stats();
    EXPECT_EQ(stats.TurnsPerDay, c.Turns) << shown;
    EXPECT_EQ(stats.SysopLevel, c.Level) << shown;
    EXPECT_EQ(stats.BellsOn, c.Bells) << shown;
    // Only the setting changes: the day's high stays.
    EXPECT_EQ(stats.TodayHighName.Text(), "Dana Whitfield") << shown;
    EXPECT_EQ(stats.TodayHighScore.Value(), 12345) << shown;
  }
}

TEST_F(DataVerbsTest, ASettingThatIsSoAlreadyIsNotWritten) {
  WriteGoodInstallation();
  auto before = Snapshot();
  Run run = Verb({"set", "turns", "10"});
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "data/Stats.Dat: turns per day is 10 already\n");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(DataVerbsTest, SetOnANewBoardMakesTheStatsFileAsTheFirstVisitDoes) {
  host_.SetClock({1994, 9, 30, 10, 0, 0, 0});
  Run run = Verb({"set", "turns", "20"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(HasLine(run.Out, {"data/Stats.Dat: made new"})) << run.Out;
  const records::DailyStats stats = Stats();
  EXPECT_EQ(stats.TurnsPerDay, 20);
  EXPECT_EQ(stats.SysopLevel, 255);
  EXPECT_EQ(stats.BellsOn, 1);
  EXPECT_EQ(stats.TodayHighName.Text(), "No-One");
  EXPECT_EQ(stats.CreatedMonth.Text(), "Sep");
  EXPECT_EQ(stats.LastDay.Text(), "");  // the first visit's day is the first day
  ExpectACleanCheck();
}

// ---- reset ---------------------------------------------------------------------------

TEST_F(DataVerbsTest, ResetGivesThePlayerTheDaysRoundsAndMinutesBack) {
  const std::vector<StoredPlayer> players = {{0, "Dana Whitfield", 12345, 2400, 7, 12, 4, "01/15/24", 'x'},
                                             {1, "lee", 5000, 0, 3, 10, 20, "01/15/24", 'y'}};
  WriteGoodInstallation();
  Write("data/Zembrit.Dat", PlayerFileBytes(players));
  Run run = Verb({"reset", "DANA whitfield"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "data/Zembrit.Dat record 0 (Dana Whitfield): rounds played 7 -> 0, minutes left 4 -> 30\n");
  // The rounds allowed (two free rounds won among them), the points, the
  // day and every other byte stay; the other player is untouched.
  std::vector<StoredPlayer> reset = players;
  reset[0].Played = 0;
  reset[0].Minutes = 30;
  EXPECT_EQ(PlayerFile(), PlayerFileBytes(reset));

  Run again = Verb({"reset", "Dana Whitfield"});
  EXPECT_EQ(again.Code, 0);
  EXPECT_TRUE(HasLine(again.Out, {"no rounds played and 30 minutes left already"})) << again.Out;
  ExpectACleanCheck();
}

// ---- Names ---------------------------------------------------------------------------

struct NameCase {
  std::vector<std::string> Typed;  // the words before DIR
  int Record;                      // the record it names; -1 for none
};

// Names match as the game matches a caller's: letters in either case, as
// code page 437 spells them.
// clang-format off
const NameCase kNameCases[] = {
    {{"Dana Whitfield"}, 0},
    {{"dana WHITFIELD"}, 0},
    {{"j\xC3\xBCrgen"}, 1},  // "jürgen": ü is 0x81 in the file
    {{"--", "-=dark=-"}, 2},
    {{"Dana"}, -1},
    {{"Dana Whitfield2"}, -1},
    {{"J?rgen"}, -1},
    {{"J\xE2\x98\x83rgen"}, -1},  // a snowman, which code page 437 has not
};
// clang-format on

TEST_F(DataVerbsTest, NamesMatchAsTheGameMatchesACallersName) {
  WriteGoodInstallation();
  Write("data/Zembrit.Dat",
        PlayerFileBytes({{0, "Dana Whitfield", 0, 0, 3}, {1, "J\x81rgen", 0, 0, 3}, {2, "-=Dark=-", 0, 0, 3}}));
  for (const NameCase& c : kNameCases) {
    const std::string shown = testing::PrintToString(c.Typed);
    for (const char* verb : {"reset", "remove"}) {
      std::vector<std::string> args = {verb, "--dry-run"};
      args.insert(args.end(), c.Typed.begin(), c.Typed.end());
      Run run = Verb(args);
      if (c.Record < 0) {
        EXPECT_EQ(run.Code, 1) << verb << " " << shown;
        EXPECT_TRUE(HasLine(run.Err, {"no player in data/Zembrit.Dat is named"})) << run.Err;
      } else {
        EXPECT_EQ(run.Code, 0) << verb << " " << shown << run.Err;
        EXPECT_TRUE(HasLine(run.Out, {"data/Zembrit.Dat record " + std::to_string(c.Record) + " ("}))
            << verb << " " << shown << "\n"
            << run.Out;
      }
    }
  }
}

TEST_F(DataVerbsTest, ANameThatIsNoPlayersChangesNothing) {
  WriteGoodInstallation();
  auto before = Snapshot();
  for (const char* verb : {"reset", "remove"}) {
    Run run = Verb({verb, "nobody"});
    EXPECT_EQ(run.Code, 1) << verb;
    EXPECT_EQ(run.Err, "zembrit-data: no player in data/Zembrit.Dat is named \"nobody\"\n");
  }
  EXPECT_EQ(Snapshot(), before);
}

// ---- remove ----------------------------------------------------------------------------

// The players before a removal: each with bytes of its own after its texts.
const std::vector<StoredPlayer> kFour = {{0, "Ann", 3000, 0, 1, 10, 30, "01/15/24", 'a'},
                                         {1, "Bo", 9000, 9000, 2, 10, 28, "01/15/24", 'b'},
                                         {2, "Cy", 5000, 0, 0, 10, 30, "Never", 'c'},
                                         {3, "Di", 5000, 100, 1, 10, 29, "01/15/24", 'd'}};

class RemoveTest : public DataVerbsTest {
 protected:
  void WriteFour(const std::string& daysHigh) {
    Write("data/Zembrit.Dat", PlayerFileBytes(kFour));
    Write("data/HighScor.Dat", TopTenBytes({{"Bo", 9000}, {"Di", 5000}, {"Cy", 5000}, {"Ann", 3000}}));
    Write("data/Stats.Dat", StatsBytes({1, 255, 10, 9000, daysHigh, "Jan", "01/15/24", 11}));
    Write("data/HallFame.Dat", support::HallBytes("Jan", {{12, {"Bo", 20000}}}));
  }
};

TEST_F(RemoveTest, TheLaterPlayersMoveUpWithTheirIndexesAndTheTopTenIsMadeAgain) {
  WriteFour("Bo");
  Run run = Verb({"remove", "bo"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "data/Zembrit.Dat record 1 (Bo): removed; records 2 to 3 move up one place, their indexes with them\n"
            "data/Stats.Dat: the day's high score 9,000 of Bo -> 0 of No-One\n"
            "data/HighScor.Dat, ZMB_TOP.ANS: the top ten made again without Bo\n");
  // Every byte of the others as it was but the indexes of the later ones.
  std::vector<StoredPlayer> left = {kFour[0], kFour[2], kFour[3]};
  left[1].RecordIndex = 1;
  left[2].RecordIndex = 2;
  EXPECT_EQ(PlayerFile(), PlayerFileBytes(left));

  // The day's high score leaves with its holder: no bonus for it tomorrow.
  const records::DailyStats stats = Stats();
  EXPECT_EQ(stats.TodayHighName.Text(), "No-One");
  EXPECT_EQ(stats.TodayHighScore.Value(), 0);
  EXPECT_EQ(stats.TurnsPerDay, 10);

  // Of equal scores the later record ranks higher, as the game ranks them.
  const records::HighScoreTable table = TopTen();
  EXPECT_EQ(table.Names[0].Text(), "Di");
  EXPECT_EQ(table.Names[1].Text(), "Cy");
  EXPECT_EQ(table.Names[2].Text(), "Ann");
  EXPECT_EQ(table.Names[3].Text(), "No-One");
  EXPECT_EQ(Slurp(dir_ / "ZMB_TOP.ANS"), records::TopTenBulletin(table));
  // The month's champions are history: they keep the name.
  EXPECT_NE(Slurp(dir_ / "data/HallFame.Dat").find("Bo"), std::string::npos);
  ExpectACleanCheck();
}

TEST_F(RemoveTest, AnotherPlayersHighScoreOfTheDayStays) {
  WriteFour("Bo");
  const std::string stats = Slurp(dir_ / "data/Stats.Dat");
  Run run = Verb({"remove", "Di"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_FALSE(HasLine(run.Out, {"data/Stats.Dat"})) << run.Out;
  EXPECT_TRUE(HasLine(run.Out, {"data/Zembrit.Dat record 3 (Di): removed"})) << run.Out;
  EXPECT_FALSE(HasLine(run.Out, {"move up"})) << "the last record: nothing moves";
  EXPECT_EQ(Slurp(dir_ / "data/Stats.Dat"), stats);
  EXPECT_EQ(PlayerFile(), PlayerFileBytes({kFour[0], kFour[1], kFour[2]}));
  ExpectACleanCheck();
}

// A failure at any step of the removal, as a node killed there: the player
// file is the old one or the new one, whole, and no lock and no temporary
// file are left behind.
TEST_F(RemoveTest, AFailureAtAnyStepLeavesTheOldPlayerFileOrTheNew) {
  WriteFour("Bo");
  Verb({"remove", "Cy"});
  const std::string removed = PlayerFile();
  for (int failAt = 1;; ++failAt) {
    support::ResetGameState();
    WriteFour("Bo");
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "data") fs::remove(entry.path());
    }
    const std::string old = PlayerFile();
    support::FaultyFiles faulty(failAt);
    door::UseFiles(faulty);
    Run run = Verb({"remove", "Cy"});
    door::UsePosixFiles();
    const std::string now = PlayerFile();
    const std::string at = faulty.Fault() ? support::Describe(*faulty.Fault()) : "no fault";
    EXPECT_TRUE(now == old || now == removed) << at;
    if (now == old) {
      EXPECT_EQ(run.Code, 2) << at;
    }
    EXPECT_TRUE(faulty.StillOpen().empty()) << at;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.ends_with(".tmp") || name == "busy.$$$") << name << " left after " << at;
    }
    if (!faulty.Fault()) break;
  }
}

// ---- rebuild and bulletin ---------------------------------------------------------------

TEST_F(DataVerbsTest, RebuildWritesTheTopTenOfThePlayers) {
  WriteGoodInstallation();
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield", 12345}, {1, "lee", 5000}, {2, "Mo", 7000}}));
  Run run = Verb({"rebuild"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "data/HighScor.Dat place 2: lee 5,000 -> Mo 7,000\n"
            "data/HighScor.Dat place 3: No-One 0 -> lee 5,000\n");
  const records::HighScoreTable table = TopTen();
  EXPECT_EQ(table.Names[1].Text(), "Mo");
  EXPECT_EQ(table.Names[2].Text(), "lee");

  auto before = Snapshot();
  Run again = Verb({"rebuild"});
  EXPECT_EQ(again.Out, "data/HighScor.Dat: up to date with the players\n");
  EXPECT_EQ(Snapshot(), before);
}

// ---- Dry runs ---------------------------------------------------------------------------

struct VerbCase {
  std::vector<std::string> Args;
  std::string Says;  // the first line of what it changes
};

// An installation where every verb has something to change.
const VerbCase kVerbCases[] = {
    {{"bulletin"}, "ZMB_TOP.ANS: written from the top ten of the players"},
    {{"rebuild"}, "data/HighScor.Dat place 2: lee 5,000 -> Mo 7,000"},
    {{"set", "bells", "off"}, "data/Stats.Dat: bells On -> Off"},
    {{"set", "level", "10"}, "data/Stats.Dat: sysop level 255 -> 10"},
    {{"set", "turns", "20"}, "data/Stats.Dat: turns per day 10 -> 20"},
    {{"remove", "lee"}, "data/Zembrit.Dat record 1 (lee): removed; records 2 to 2 move up one place"},
    {{"reset", "dana whitfield"},
     "data/Zembrit.Dat record 0 (Dana Whitfield): rounds played 3 -> 0, minutes left 25 -> 30"},
};

TEST_F(DataVerbsTest, ADryRunSaysWhatTheVerbDoesAndWritesNothing) {
  for (const VerbCase& c : kVerbCases) {
    const std::string shown = testing::PrintToString(c.Args);
    fs::remove_all(dir_ / "data");
    fs::remove(dir_ / "ZMB_TOP.ANS");
    fs::create_directory(dir_ / "data");
    WriteGoodInstallation();
    Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield", 12345, 100, 3, 10, 25, "01/15/24"},
                                               {1, "lee", 5000, 0, 0, 10, 30, "Never"},
                                               {2, "Mo", 7000}}));
    auto before = Snapshot();
    std::vector<std::string> dry = c.Args;
    dry.insert(dry.begin() + 1, "--dry-run");
    Run trial = Verb(dry);
    EXPECT_EQ(trial.Code, 0) << shown << trial.Err;
    EXPECT_EQ(trial.Out.find(c.Says), 0u) << shown << "\n" << trial.Out;
    EXPECT_TRUE(trial.Out.ends_with("\nDry run: nothing was written.\n")) << shown << "\n" << trial.Out;
    EXPECT_EQ(Snapshot(), before) << shown;

    Run done = Verb(c.Args);
    EXPECT_EQ(done.Code, 0) << shown << done.Err;
    EXPECT_EQ(done.Out + "Dry run: nothing was written.\n", trial.Out) << shown;
    EXPECT_NE(Snapshot(), before) << shown;
    ExpectACleanCheck();
  }
}

// ---- Refusals -------------------------------------------------------------------------------

TEST_F(DataVerbsTest, EveryVerbRefusesDataThatCheckFindsWrongAndSaysWhat) {
  WriteGoodInstallation();
  Write("data/Zembrit.Dat", PlayerFileBytes({{0, "Dana Whitfield", 12345}, {0, "lee", 5000}}));
  auto before = Snapshot();
  for (const VerbCase& c : kVerbCases) {
    for (bool dry : {false, true}) {
      std::vector<std::string> args = c.Args;
      if (dry) args.push_back("--dry-run");
      Run run = Verb(args);
      const std::string shown = testing::PrintToString(args);
      EXPECT_EQ(run.Code, 2) << shown;
      EXPECT_TRUE(HasLine(run.Err, {"zembrit-data: nothing changed; check finds this in"})) << shown << run.Err;
      EXPECT_TRUE(HasLine(run.Err, {"  data/Zembrit.Dat record 1: RecordIndex is 0 but the record is at position 1"}))
          << shown << run.Err;
      EXPECT_EQ(run.Out, "") << shown;
    }
  }
  EXPECT_EQ(Snapshot(), before);
}

// ---- The lock -------------------------------------------------------------------------------

// A DOS node's lock (no holder named), or one whose holder is gone: waited
// for five seconds, as a node waits, then taken over.
TEST_F(DataVerbsTest, AVerbWaitsForTheLockAsANodeDoesAndTakesOverOneLeftBehind) {
  WriteGoodInstallation();
  Write("data/busy.$$$", "BUSY BUSY BUSY\r\n");
  const uint64_t start = host_.MonotonicMs();
  Run run = Verb({"set", "turns", "20"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err, "zembrit-data: waiting for the nodes to let go of data/busy.$$$\n");
  EXPECT_GE(host_.MonotonicMs() - start, 5000u);
  EXPECT_EQ(Stats().TurnsPerDay, 20);
  EXPECT_FALSE(fs::exists(dir_ / "data/busy.$$$"));
}

// ---- The bulletin, as a visit writes it --------------------------------------------------

class BulletinVerbTest : public game::harness::VisitTest {};

// The players of a board with ties, a full table, a long name and a control
// byte in a name; the visit's caller banks a round among them.
TEST_F(BulletinVerbTest, TheBulletinIsByteForByteTheOneAVisitWrites) {
  std::vector<StoredPlayer> players;
  for (int k = 0; k < 12; ++k) {
    players.push_back({k, "Player " + std::to_string(k), static_cast<uint32_t>(1000 * (k % 5)), 0, 0, 10, 30, "Never"});
  }
  players.push_back({12, std::string(30, 'L'), 2400});
  players.push_back({13, "Bell\x07Ringer", 3500});
  support::Spit(records::kPlayerFile, PlayerFileBytes(players));
  dice.Force(game::harness::StopDice(1, 2) + game::harness::PlayDice("34566"));
  ASSERT_TRUE(Visit({}, " PSNH  Q").Returned);
  const std::string visits = Bulletin();
  ASSERT_FALSE(visits.empty());

  ResetEverything();
  fs::remove(records::kBulletinFile);
  support::Spit(records::kHighScoreFile, TopTenBytes({{"Stale", 1}}));  // made from the players, not this
  std::ostringstream out, err;
  EXPECT_EQ(RunDataTool(std::vector<std::string>{"bulletin"}, out, err, [](const fs::path&) { return true; }), 0)
      << err.str();
  EXPECT_EQ(Bulletin(), visits);
  EXPECT_EQ(Slurp(records::kHighScoreFile), TopTenBytes({{"Stale", 1}}))
      << "the bulletin verb writes the bulletin only";

  std::ostringstream again;
  RunDataTool(std::vector<std::string>{"bulletin"}, again, err, [](const fs::path&) { return true; });
  EXPECT_EQ(again.str(), "ZMB_TOP.ANS: up to date with the players\n");
}

}  // namespace
}  // namespace tools
