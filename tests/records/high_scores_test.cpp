// The top ten on the simulated host, in a directory of its own per test,
// rebuilt from player files written byte by byte from the record layout.
#include "records/high_scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "door/program_end.h"
#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/player_file.h"
#include "support/door_fixture.h"

namespace records {
namespace {

namespace fs = std::filesystem;

std::string WholeScore(uint32_t n) {
  std::string bytes(6, '\0');
  if (n == 0) return bytes;
  int top = 31 - std::countl_zero(n);
  uint64_t field = (uint64_t{n} << (39 - top)) & ((uint64_t{1} << 39) - 1);
  bytes[0] = static_cast<char>(129 + top);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<char>(field >> (8 * i));
  return bytes;
}

std::string Counted(std::string_view text, size_t capacity, char fill = 0) {
  std::string bytes(capacity + 1, fill);
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(1, text.size(), text);
  return bytes;
}

// A player record with only what the top ten reads: the name and the total.
std::string PlayerBytes(int32_t index, std::string_view name, const std::string& totalScore) {
  std::string bytes(162, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<uint32_t>(index) >> (8 * i));
  bytes.replace(4, 31, Counted(name, 30));
  bytes.replace(35, 6, totalScore);
  bytes.replace(53, 9, Counted("09/30/94", 8));
  return bytes;
}

using Place = std::pair<std::string, uint32_t>;

// The 470 bytes of a table laid out from the offset table.
std::string TableBytes(const std::vector<Place>& places, char fill, char reserved) {
  std::string bytes;
  for (const Place& place : places) bytes += Counted(place.first, 30, fill);
  for (const Place& place : places) bytes += WholeScore(place.second);
  return bytes + std::string(100, reserved);
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The places of the table file as stored: each name's text and score.
std::vector<Place> StoredPlaces() {
  const std::string file = Slurp(kHighScoreFile);
  EXPECT_EQ(file.size(), kHighScoreTableSize);
  std::vector<Place> places;
  for (size_t k = 0; k < 10 && file.size() == kHighScoreTableSize; ++k) {
    size_t length = static_cast<uint8_t>(file[31 * k]);
    Real6 score;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(310 + 6 * k), 6, score.Bytes.begin());
    places.emplace_back(file.substr(31 * k + 1, length), static_cast<uint32_t>(score.Value()));
  }
  return places;
}

std::vector<Place> WithEmptyPlaces(std::vector<Place> places) {
  places.resize(10, {"No-One", 0});
  return places;
}

class HighScoresTest : public door::DoorTest {
 protected:
  HighScoresTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zembrit-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    home_ = fs::current_path();
    fs::current_path(dir_);
    ResetPlayerFile();
    ResetHighScores();
    CallerAt(2400);
    TakeSent();
  }
  ~HighScoresTest() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
    ResetPlayerFile();
    ResetHighScores();
  }

  void WritePlayers(const std::vector<Place>& players, std::string_view tail = "") {
    std::string bytes;
    for (size_t i = 0; i < players.size(); ++i) {
      bytes += PlayerBytes(static_cast<int32_t>(i), players[i].first, WholeScore(players[i].second));
    }
    Spit(kPlayerFile, bytes + std::string(tail));
  }

  fs::path dir_;
  fs::path home_;
};

TEST_F(HighScoresTest, LoadWithoutAFileWritesTenEmptyPlaces) {
  LoadHighScores();
  EXPECT_EQ(Slurp(kHighScoreFile), TableBytes(WithEmptyPlaces({}), 0, 0));
  EXPECT_EQ(TopTen.HighScores.Names[9].Text(), "No-One");
  EXPECT_FALSE(fs::exists(kBusyFile));
}

TEST_F(HighScoresTest, LoadedTableIsWrittenBackByteForByte) {
  std::string file = TableBytes(WithEmptyPlaces({{"B", 700}, {"c", 500}, {"A", 500}}), '\x33', '\x7e');
  file[31 * 9] = '\xff';  // a length beyond the capacity
  Spit(kHighScoreFile, file);
  LoadHighScores();
  EXPECT_EQ(TopTen.HighScores.Names[1].Text(), "c");
  EXPECT_EQ(TopTen.HighScores.Scores[0].Value(), 700);
  EXPECT_EQ(TopTen.HighScores.Names[9].Text().size(), 30u);
  fs::remove(kHighScoreFile);
  WriteHighScores(TopTen.HighScores);
  EXPECT_EQ(Slurp(kHighScoreFile), file);
}

TEST_F(HighScoresTest, TableFileWithNoWholeRecordEndsTheProgramWithError100) {
  Spit(kHighScoreFile, std::string(469, 'x'));
  try {
    LoadHighScores();
    ADD_FAILURE() << "no error";
  } catch (const door::RunTimeError& error) {
    EXPECT_EQ(error.Code, 100);
  }
}

struct RebuildCase {
  const char* What;
  std::vector<Place> Players;  // in file order
  std::vector<Place> Table;    // the places filled, best first
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.What; }

class RebuildTest : public HighScoresTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RebuildTest, TableFromThePlayerFile) {
  const RebuildCase& c = GetParam();
  WritePlayers(c.Players);
  RebuildHighScores();
  EXPECT_EQ(StoredPlaces(), WithEmptyPlaces(c.Table));
  for (size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(TopTen.HighScores.Names[k].Text(), WithEmptyPlaces(c.Table)[k].first);
  }
  EXPECT_EQ(Players.PlayerCount, static_cast<int32_t>(c.Players.size()));
  EXPECT_FALSE(TopTen.RebuildingHighScores);
  EXPECT_FALSE(fs::exists(kBusyFile));
}

std::vector<Place> Twelve() {
  std::vector<Place> players;
  for (uint32_t n : {300, 1200, 100, 900, 500, 1100, 700, 200, 1000, 400, 800, 600}) {
    players.emplace_back("P" + std::to_string(n), n);
  }
  return players;
}

std::vector<Place> TenFrom(uint32_t best) {
  std::vector<Place> players;
  for (uint32_t k = 0; k < 10; ++k) players.emplace_back("P" + std::to_string(k), best - 100 * k);
  return players;
}

INSTANTIATE_TEST_SUITE_P(
    HighScores, RebuildTest,
    ::testing::Values(
        RebuildCase{"NoPlayers", {}, {}},
        RebuildCase{"TiesGoAbove", {{"A", 500}, {"B", 700}, {"C", 500}}, {{"B", 700}, {"C", 500}, {"A", 500}}},
        RebuildCase{"TwelvePlayers",
                    Twelve(),
                    {{"P1200", 1200},
                     {"P1100", 1100},
                     {"P1000", 1000},
                     {"P900", 900},
                     {"P800", 800},
                     {"P700", 700},
                     {"P600", 600},
                     {"P500", 500},
                     {"P400", 400},
                     {"P300", 300}}},
        RebuildCase{"LaterEqualScoreTakesPlaceTen",
                    [] {
                      std::vector<Place> players = TenFrom(1000);
                      players.emplace_back("Later", 100);
                      return players;
                    }(),
                    [] {
                      std::vector<Place> table = TenFrom(1000);
                      table[9] = {"Later", 100};
                      return table;
                    }()},
        RebuildCase{
            "NamesAsStored", {{"mary jones", 100}, {"JOHN smith", 200}}, {{"JOHN smith", 200}, {"mary jones", 100}}},
        RebuildCase{"ZeroScoresGoAheadOfEmptyPlaces", {{"A", 0}, {"B", 0}}, {{"B", 0}, {"A", 0}}}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.What); });

TEST_F(HighScoresTest, RebuildWithoutAPlayerFileLeavesTenEmptyPlaces) {
  RebuildHighScores();
  EXPECT_EQ(StoredPlaces(), WithEmptyPlaces({}));
  EXPECT_EQ(Players.PlayerCount, 0);
  EXPECT_FALSE(fs::exists(kPlayerFile));
}

TEST_F(HighScoresTest, RebuildIgnoresAPartialTrailingRecord) {
  WritePlayers({{"A", 500}, {"B", 700}}, PlayerBytes(2, "Partial", WholeScore(900)).substr(0, 100));
  RebuildHighScores();
  EXPECT_EQ(StoredPlaces(), WithEmptyPlaces({{"B", 700}, {"A", 500}}));
  EXPECT_EQ(Players.PlayerCount, 2);
}

// The bytes no text uses come from the table the visit loaded, as they
// always have: the reserved bytes and those after each "No-One".
TEST_F(HighScoresTest, RebuildKeepsTheBytesOfTheLoadedTable) {
  Spit(kHighScoreFile, TableBytes(WithEmptyPlaces({{"Gone Player", 900}}), '\xee', '\x7e'));
  LoadHighScores();
  RebuildHighScores();
  std::string expected = TableBytes(WithEmptyPlaces({}), '\xee', '\x7e');
  expected.replace(1 + 6, 5, "layer");  // "No-One" over "Gone Player"
  EXPECT_EQ(Slurp(kHighScoreFile), expected);
}

TEST_F(HighScoresTest, LockLeftBehindAtAnOrdinaryWriteShowsTheWaitAndIsGone) {
  LoadHighScores();
  Spit(kBusyFile, "BUSY BUSY BUSY\r\n");
  const uint64_t waitedBefore = host.WaitedMs();
  TopTen.HighScores.Names[0].Assign("Winner");
  WriteHighScores(TopTen.HighScores);
  EXPECT_GE(host.WaitedMs() - waitedBefore, 5000u);
  EXPECT_NE(TakeSent().find("Waiting to access data\\HighScor.Dat"), std::string::npos);
  EXPECT_FALSE(fs::exists(kBusyFile));
  EXPECT_EQ(StoredPlaces()[0].first, "Winner");
}

TEST_F(HighScoresTest, LockLeftBehindDuringARebuildIsTakenAtOnceAndSilently) {
  WritePlayers({{"A", 500}});
  Spit(kBusyFile, "BUSY BUSY BUSY\r\n");
  RebuildHighScores();
  EXPECT_EQ(host.WaitedMs(), 0u);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(fs::exists(kBusyFile));
  EXPECT_EQ(StoredPlaces()[0], Place("A", 500));
}

// The rebuild as it was first described: the player file opened once per
// player and the table written after each player.
void PlayerByPlayerRebuild() {
  RemoveFile(kHighScoreFile);
  TopTen.RebuildingHighScores = true;
  LoadHighScores();
  CountPlayers();
  HighScoreTable& table = TopTen.HighScores;
  for (int32_t n = 1; n <= Players.PlayerCount; ++n) {
    ReadPlayer(n, Players.ScratchPlayer);
    const Real6 s = Players.ScratchPlayer.TotalScore;
    for (int k = 0; k < 10; ++k) {
      if (table.Scores[k].Value() <= s.Value()) {
        for (int j = 9; j > k; --j) {
          table.Names[j].Assign(table.Names[j - 1].Text());
          table.Scores[j] = table.Scores[j - 1];
        }
        table.Names[k].Assign(Players.ScratchPlayer.Name.Text());
        table.Scores[k] = s;
        break;
      }
    }
    WriteHighScores(table);
  }
  TopTen.RebuildingHighScores = false;
}

TEST_F(HighScoresTest, RebuildEqualsTheRebuildPlayerByPlayer) {
  std::mt19937 random(1994);
  const uint32_t scores[] = {0, 100, 500, 500, 700, 5000, 12345};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string players;
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      std::string name(1 + random() % 30, 'a');
      for (char& ch : name) ch = static_cast<char>(random() % 2 ? 'a' + random() % 3 : 'A' + random() % 3);
      std::string score = random() % 8 == 0 ? std::string("\x81\0\0\0\0\x80", 6) : WholeScore(scores[random() % 7]);
      if (random() % 10 == 0) score[0] = 0;  // zero, whatever follows
      std::string record = PlayerBytes(i, name, score);
      if (random() % 10 == 0) record[4] = static_cast<char>(31 + random() % 225);  // a damaged length
      for (size_t b = 5 + name.size(); b < 35; ++b) record[b] = static_cast<char>(random());
      players += record;
    }
    std::string loaded(kHighScoreTableSize, '\0');
    for (char& b : loaded) b = static_cast<char>(random());
    auto run = [&](void (*rebuild)()) {
      Spit(kPlayerFile, players);
      Spit(kHighScoreFile, loaded);
      LoadHighScores();
      rebuild();
      return Slurp(kHighScoreFile);
    };
    const std::string expected = run(&PlayerByPlayerRebuild);
    ASSERT_EQ(run(&RebuildHighScores), expected);
    EXPECT_EQ(Players.PlayerCount, count);
  }
}

}  // namespace
}  // namespace records
