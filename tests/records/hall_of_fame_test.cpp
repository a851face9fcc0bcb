// The hall-of-fame file and the monthly rollover on the simulated host, in
// a directory of its own per test, against files written byte by byte from
// the record layouts.
#include "records/hall_of_fame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/program_end.h"
#include "door/status_line.h"
#include "records/busy_lock.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "support/door_fixture.h"

namespace records {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHallSize = 548;
constexpr size_t kPlayerSize = 162;
constexpr size_t kNamesAt = 4;
constexpr size_t kScoresAt = 376;

// A whole-number score as the 6-byte number stores it.
std::string WholeScore(uint32_t n) {
  std::string bytes(6, '\0');
  if (n == 0) return bytes;
  int top = 31 - std::countl_zero(n);
  uint64_t field = (uint64_t{n} << (39 - top)) & ((uint64_t{1} << 39) - 1);
  bytes[0] = static_cast<char>(129 + top);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<char>(field >> (8 * i));
  return bytes;
}

void PutCounted(std::string& bytes, size_t offset, std::string_view text) {
  bytes[offset] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

struct Champion {
  std::string Name = "No-one";
  uint32_t Score = 0;
};

// The 548 bytes of a hall of fame, laid out from the offset table.
std::string HallBytes(std::string_view month, const std::array<Champion, 12>& champions, char fill = 0) {
  std::string bytes(kHallSize, fill);
  PutCounted(bytes, 0, month);
  for (size_t m = 0; m < 12; ++m) {
    PutCounted(bytes, kNamesAt + 31 * m, champions[m].Name);
    bytes.replace(kScoresAt + 6 * m, 6, WholeScore(champions[m].Score));
  }
  return bytes;
}

std::string NewHallBytes(std::string_view month) { return HallBytes(month, {}); }

// A champion entered over an entry: the bytes after the new name keep what
// the old name left there.
std::string WithChampion(std::string bytes, size_t entry, const Champion& champion) {
  PutCounted(bytes, kNamesAt + 31 * entry, champion.Name);
  bytes.replace(kScoresAt + 6 * entry, 6, WholeScore(champion.Score));
  return bytes;
}

// A hall of fame with last year's champions still standing in some months.
std::array<Champion, 12> LastYear() {
  std::array<Champion, 12> c{};
  c[0] = {"Old January", 31000};
  c[1] = {"Old February", 28000};
  c[5] = {"Old June", 30000};
  return c;
}

std::string PlayerBytes(int32_t index, std::string_view name, uint32_t total) {
  std::string bytes(kPlayerSize, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(index) >> (8 * i));
  PutCounted(bytes, 4, name);
  bytes.replace(35, 6, WholeScore(total));
  bytes[49] = 10;  // rounds allowed
  bytes[51] = 30;  // minutes
  PutCounted(bytes, 53, "02/28/94");
  return bytes;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Player {
  std::string Name;
  uint32_t Total;
};

// A directory of its own for every test, with an empty data directory, the
// clock on 1 March 1994 and a caller on line.
class HallOfFameTest : public door::DoorTest {
 protected:
  HallOfFameTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zembrit-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    home_ = fs::current_path();
    fs::current_path(dir_);
    ResetRecords();
    SetDate(1994, 3, 1);
    CallerAt(2400);
    door::DoorSession.UserName = "New Caller";
    door::DoorSession.TimeLimit = 60;
  }
  ~HallOfFameTest() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
    ResetRecords();
  }

  static void ResetRecords() {
    ResetDailyStats();
    ResetHallOfFame();
    ResetHighScores();
    ResetPlayerFile();
  }
  void SetDate(int year, int month, int day) {
    host.SetClock({year, month, day, 9, 0, 0, 0});
    door::StartTheClock();
  }
  void WritePlayers(const std::vector<Player>& players) {
    std::string bytes;
    for (size_t i = 0; i < players.size(); ++i) {
      bytes += PlayerBytes(static_cast<int32_t>(i), players[i].Name, players[i].Total);
    }
    Spit(kPlayerFile, bytes);
  }
  // The records a visit has loaded before the rollover.
  void LoadForVisit() {
    LoadStats();
    LoadHighScores();
    LoadHallOfFame();
  }
  std::string HallFile() { return Slurp(kHallOfFameFile); }
  bool LockLeft() { return fs::exists(kBusyFile); }

  fs::path dir_;
  fs::path home_;
};

// --- The hall-of-fame file ------------------------------------------------

TEST_F(HallOfFameTest, FirstRunCreatesThisMonthsHallWithoutRollover) {
  WritePlayers({{"Ann Other", 500}});
  const std::string players = Slurp(kPlayerFile);
  LoadHallOfFame();
  EXPECT_EQ(HallFile(), NewHallBytes("Mar"));
  EXPECT_EQ(Hall.Champions.Month.Text(), "Mar");
  EXPECT_EQ(Hall.Champions.Names[11].Text(), "No-one");
  MonthlyRollover();
  EXPECT_FALSE(Daily.RolledOver);
  EXPECT_EQ(Slurp(kPlayerFile), players);
  EXPECT_FALSE(LockLeft());
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(HallOfFameTest, ExistingHallIsReadAsStoredAndWrittenBack) {
  const std::string stored = HallBytes("Feb", LastYear(), '\x5a');
  Spit(kHallOfFameFile, stored);
  LoadHallOfFame();
  EXPECT_EQ(Hall.Champions.Month.Text(), "Feb");
  EXPECT_EQ(Hall.Champions.Names[0].Text(), "Old January");
  EXPECT_EQ(Hall.Champions.Scores[5].Value(), 30000);
  EXPECT_EQ(Hall.Champions.Names[2].Text(), "No-one");
  WriteHallOfFame(Hall.Champions);
  EXPECT_EQ(HallFile(), stored);
}

// A file with less than one whole record starts a new hall for this month;
// it is never taken for a month change, which would empty the player file.
TEST_F(HallOfFameTest, TruncatedFileAtEveryLength) {
  const std::string whole = HallBytes("Feb", LastYear(), '\x33');
  WritePlayers({{"Ann Other", 500}});
  const std::string players = Slurp(kPlayerFile);
  for (size_t length = 0; length <= whole.size(); ++length) {
    ResetHallOfFame();
    Spit(kHallOfFameFile, whole.substr(0, length));
    LoadHallOfFame();
    if (length < whole.size()) {
      ASSERT_EQ(HallFile(), NewHallBytes("Mar")) << length;
      ASSERT_EQ(Hall.Champions.Month.Text(), "Mar") << length;
    } else {
      EXPECT_EQ(HallFile(), whole);
      EXPECT_EQ(Hall.Champions.Month.Text(), "Feb");
    }
  }
  ResetHallOfFame();
  Spit(kHallOfFameFile, whole.substr(0, 300));
  LoadForVisit();
  MonthlyRollover();
  EXPECT_FALSE(Daily.RolledOver);
  EXPECT_EQ(Slurp(kPlayerFile), players);
}

TEST_F(HallOfFameTest, EveryFlippedByteReadsAndWritesBack) {
  const std::string whole = HallBytes("Feb", LastYear(), '\x33');
  for (size_t i = 0; i < whole.size(); ++i) {
    std::string flipped = whole;
    flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
    Spit(kHallOfFameFile, flipped);
    ResetHallOfFame();
    LoadHallOfFame();
    WriteHallOfFame(Hall.Champions);
    ASSERT_EQ(HallFile(), flipped) << i;
  }
}

TEST_F(HallOfFameTest, FailedReadLeavesTheRecordAsItWas) {
  HallOfFame hall;
  hall.Month.Assign("Jul");
  ReadHallOfFame(1, hall);  // no file
  EXPECT_EQ(hall.Month.Text(), "Jul");
  Spit(kHallOfFameFile, std::string(kHallSize - 1, '\x02'));
  ReadHallOfFame(1, hall);
  EXPECT_EQ(hall.Month.Text(), "Jul");
  Spit(kHallOfFameFile, NewHallBytes("Oct"));
  ReadHallOfFame(2, hall);
  EXPECT_EQ(hall.Month.Text(), "Jul");
  ReadHallOfFame(1, hall);
  EXPECT_EQ(hall.Month.Text(), "Oct");
}

TEST_F(HallOfFameTest, UnusableFileIsNeverReported) {
  fs::create_directory(kHallOfFameFile);
  EXPECT_NO_THROW(LoadHallOfFame());
  EXPECT_EQ(Hall.Champions.Month.Text(), "Mar");
  EXPECT_NO_THROW(WriteHallOfFame(Hall.Champions));
  EXPECT_TRUE(fs::is_directory(kHallOfFameFile));
  EXPECT_FALSE(LockLeft());
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(HallOfFameTest, MissingDataDirectoryEndsTheVisitAtTheLock) {
  fs::remove_all("data");
  try {
    LoadHallOfFame();
    ADD_FAILURE() << "no run-time error";
  } catch (const door::RunTimeError& e) {
    EXPECT_EQ(e.Code, ENOENT);
  }
  EXPECT_FALSE(fs::exists("data"));
}

TEST_F(HallOfFameTest, LockPresentAtWriteShowsItsMessage) {
  Spit(kHallOfFameFile, NewHallBytes("Mar"));
  LoadHallOfFame();
  Spit(kBusyFile, "BUSY BUSY BUSY\r\n");
  TakeSent();
  Hall.Champions.Names[2].Assign("Ann Other");
  WriteHallOfFame(Hall.Champions);
  const std::string sent = TakeSent();
  EXPECT_NE(sent.find("\x1b[0;31;40mWaiting to access data\\HallFame.Dat"), std::string::npos) << sent;
  EXPECT_GE(host.WaitedMs(), 5000u);
  EXPECT_FALSE(LockLeft());
  std::array<Champion, 12> expected{};
  expected[2] = {"Ann Other", 0};
  EXPECT_EQ(HallFile(), HallBytes("Mar", expected));
}

// --- The monthly rollover -------------------------------------------------

TEST_F(HallOfFameTest, FirstOfMarchClosesFebruary) {
  Spit(kHallOfFameFile, HallBytes("Feb", LastYear()));
  WritePlayers({{"Ann Other", 12000}, {"Bob Jones", 500}, {"Cy Young", 9000}});
  LoadForVisit();
  const std::string stats = Slurp(kStatsFile);
  MonthlyRollover();
  EXPECT_TRUE(Daily.RolledOver);
  EXPECT_EQ(Row(7).find("Please Hold, Monthly Rollover..."), 24u);
  EXPECT_EQ(HallFile(), WithChampion(HallBytes("Mar", LastYear()), 1, {"Ann Other", 12000}));
  // 12,000 as stored: 8E 00 00 00 80 3B.
  EXPECT_EQ(HallFile().substr(kScoresAt + 6, 6), std::string("\x8E\x00\x00\x00\x80\x3B", 6));
  EXPECT_EQ(Hall.Champions.Month.Text(), "Mar");
  // Every player starts the month afresh: only the caller is left, new.
  EXPECT_EQ(Slurp(kPlayerFile).size(), kPlayerSize);
  EXPECT_EQ(Players.PlayerCount, 1);
  EXPECT_EQ(Players.CurrentPlayer.Name.Text(), "New Caller");
  EXPECT_EQ(Players.CurrentPlayer.LastPlayed.Text(), "Never");
  for (const auto& name : TopTen.HighScores.Names) EXPECT_EQ(name.Text(), "No-One");
  EXPECT_EQ(TopTen.HighScores.Scores[0].Value(), 0);
  HighScoreTable stored;
  ReadHighScores(1, stored);
  EXPECT_EQ(stored.Names[0].Text(), "No-One");
  EXPECT_EQ(Slurp(kStatsFile), stats);  // the day's high scorer and the settings carry over
  EXPECT_FALSE(LockLeft());
}

struct ChampionCase {
  const char* StoredMonth;
  std::vector<Player> Players;
  int Entry;  // 0-based entry that changes, -1 for none
  Champion Expected;
};

TEST_F(HallOfFameTest, WhoBecomesTheChampion) {
  const ChampionCase cases[] = {
      {"Feb", {{"Ann Other", 700}, {"Bob Jones", 700}, {"Cy Young", 500}}, 1, {"Bob Jones", 700}},
      {"Feb", {}, 1, {"No-One", 0}},
      {"Feb", {{"ann other", 0}}, 1, {"ann other", 0}},
      {"Dec", {{"Ann Other", 40000}}, 11, {"Ann Other", 40000}},
      {"FEB", {{"Ann Other", 700}}, -1, {}},
      {"Xyz", {{"Ann Other", 700}}, -1, {}},
      {"", {{"Ann Other", 700}}, -1, {}},
  };
  for (const ChampionCase& c : cases) {
    ResetRecords();
    fs::remove(kPlayerFile);
    fs::remove(kHighScoreFile);
    if (!c.Players.empty()) WritePlayers(c.Players);
    Spit(kHallOfFameFile, HallBytes(c.StoredMonth, LastYear()));
    LoadForVisit();
    MonthlyRollover();
    EXPECT_TRUE(Daily.RolledOver) << c.StoredMonth;
    std::string expected = HallBytes("Mar", LastYear());
    if (c.Entry >= 0) expected = WithChampion(expected, static_cast<size_t>(c.Entry), c.Expected);
    EXPECT_EQ(HallFile(), expected) << c.StoredMonth;
    EXPECT_EQ(Players.PlayerCount, 1) << c.StoredMonth;
  }
}

struct SameMonthCase {
  const char* StoredMonth;
  int Year;
  int Month;
};

TEST_F(HallOfFameTest, SameMonthInAnyCaseOrYearDoesNotRollOver) {
  const SameMonthCase cases[] = {
      {"jan", 1995, 1}, {"JAN", 1995, 1}, {"Jun", 1995, 6}, {"mAr", 1994, 3},
  };
  for (const SameMonthCase& c : cases) {
    ResetRecords();
    SetDate(c.Year, c.Month, 15);
    WritePlayers({{"Ann Other", 12000}});
    const std::string players = Slurp(kPlayerFile);
    const std::string hall = HallBytes(c.StoredMonth, LastYear());
    Spit(kHallOfFameFile, hall);
    LoadForVisit();
    MonthlyRollover();
    EXPECT_FALSE(Daily.RolledOver) << c.StoredMonth;
    EXPECT_EQ(HallFile(), hall) << c.StoredMonth;
    EXPECT_EQ(Slurp(kPlayerFile), players) << c.StoredMonth;
  }
}

// Two nodes start visits in the new month: the one that finds the month
// already closed by the other enters no champion and deletes nothing.
TEST_F(HallOfFameTest, MonthClosedByAnotherNodeIsNotClosedAgain) {
  Spit(kHallOfFameFile, HallBytes("Feb", LastYear()));
  WritePlayers({{"Ann Other", 12000}});
  LoadForVisit();
  const std::string otherNodes = WithChampion(HallBytes("Mar", LastYear()), 1, {"Ann Other", 12000});
  Spit(kHallOfFameFile, otherNodes);
  WritePlayers({{"Other Caller", 0}, {"Third Caller", 300}});
  const std::string newMonth = Slurp(kPlayerFile);
  MonthlyRollover();
  EXPECT_EQ(HallFile(), otherNodes);
  EXPECT_EQ(Hall.Champions.Names[1].Text(), "Ann Other");
  EXPECT_EQ(Hall.Champions.Month.Text(), "Mar");
  EXPECT_EQ(Slurp(kPlayerFile), newMonth);
  EXPECT_EQ(TopTen.HighScores.Names[0].Text(), "Third Caller");
  EXPECT_FALSE(LockLeft());
}

TEST_F(HallOfFameTest, DayChangeDoesNotRunOnTheRolloverVisit) {
  Spit(kHallOfFameFile, HallBytes("Feb", LastYear()));
  WritePlayers({{"Ann Other", 12000}, {"New Caller", 300}});
  std::string stats(391, '\0');
  stats[0] = 1;
  stats[3] = 10;
  stats.replace(5, 6, WholeScore(2000));
  stats.replace(11, 10, "\x09" "Ann Other");
  stats.replace(267, 4, "\x03" "Feb");
  stats.replace(278, 9, "\x08" "02/28/94");
  stats[289] = 11;
  Spit(kStatsFile, stats);
  EXPECT_TRUE(StartOfVisit());
  EXPECT_TRUE(Daily.RolledOver);
  EXPECT_EQ(Daily.Stats.LastDay.Text(), "02/28/94");
  EXPECT_EQ(Slurp(kStatsFile), stats);
  EXPECT_EQ(Players.CurrentPlayer.RecordIndex, 0);
  EXPECT_EQ(Players.CurrentPlayer.TotalScore.Value(), 0);
  EXPECT_EQ(Players.CurrentPlayer.LastPlayed.Text(), "03/01/94");
  EXPECT_EQ(Players.CurrentPlayer.RoundsAllowed, 10);
}

TEST_F(HallOfFameTest, RolloverNoticeLayoutAndNoKeyWait) {
  host.QueueKeys("x");
  ShowRolloverNotice();
  const door::TextScreen& screen = host.Screen();
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(screen.At(17, 3).Attr, 0x78);
  EXPECT_EQ(screen.At(18, 3).Char, 0xDC);
  EXPECT_EQ(screen.At(66, 12).Char, 0xDF);
  EXPECT_EQ(screen.At(67, 12).Attr, 0x78);
  EXPECT_EQ(screen.At(68, 12).Attr, 0x0F);
  EXPECT_EQ(Row(13), "");
  EXPECT_EQ(screen.At(22, 5).Char, 0xDA);
  EXPECT_EQ(screen.At(60, 9).Char, 0xD9);
  // Centred between the box's sides (columns 23 to 59), bright white on cyan.
  EXPECT_EQ(Row(7).find("Please Hold, Monthly Rollover..."), 24u);
  EXPECT_EQ(screen.At(25, 7).Attr, 0x3F);
  EXPECT_EQ(screen.At(56, 7).Attr, 0x3F);
  EXPECT_EQ(screen.AbsoluteX(), 1);
  EXPECT_EQ(screen.AbsoluteY(), 15);
  EXPECT_EQ(host.KeysLeft(), 1u);
}

}  // namespace
}  // namespace records
