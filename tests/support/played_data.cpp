#include "support/played_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <span>

#include "records/bulletin.h"
#include "records/player_file.h"
#include "support/file_bytes.h"

namespace support {

namespace fs = std::filesystem;
using records::PlayerRecord;

namespace {

template <size_t Size, typename Record>
Record DecodedAt(const std::string& bytes, size_t offset) {
  Record record;
  records::Decode(std::span<const uint8_t, Size>(reinterpret_cast<const uint8_t*>(bytes.data()) + offset, Size),
                  record);
  return record;
}

double Score(const records::Real6& score) { return score.Value(); }

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

}  // namespace

std::vector<PlayerRecord> ExpectWholePlayerFile(const fs::path& dir) {
  const std::string bytes = Slurp(dir / "data" / "Zembrit.Dat");
  EXPECT_EQ(bytes.size() % records::kPlayerRecordSize, 0u) << bytes.size() << " bytes";
  std::vector<PlayerRecord> players;
  for (size_t at = 0; at + records::kPlayerRecordSize <= bytes.size(); at += records::kPlayerRecordSize) {
    players.push_back(DecodedAt<records::kPlayerRecordSize, PlayerRecord>(bytes, at));
  }
  for (size_t i = 0; i < players.size(); ++i) {
    EXPECT_EQ(players[i].RecordIndex, static_cast<int32_t>(i)) << players[i].Name.Text();
    for (size_t j = i + 1; j < players.size(); ++j) {
      EXPECT_FALSE(records::SameName(players[i].Name.Text(), players[j].Name.Text()))
          << "records " << i << " and " << j << ": " << players[i].Name.Text() << " twice";
    }
  }
  return players;
}

std::string Listed(const records::HighScoreTable& table) {
  std::string text;
  for (size_t k = 0; k < table.Names.size(); ++k) {
    char line[80];
    std::snprintf(line, sizeof line, "%2zu. %-30s %.2f\n", k + 1, table.Names[k].Text().c_str(),
                  Score(table.Scores[k]));
    text += line;
  }
  return text;
}

records::HighScoreTable TopTenOf(const std::vector<PlayerRecord>& players) {
  std::vector<size_t> ranked(players.size());
  std::iota(ranked.begin(), ranked.end(), 0);
  std::sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
    const double left = Score(players[a].TotalScore);
    const double right = Score(players[b].TotalScore);
    return left != right ? left > right : a > b;
  });
  records::HighScoreTable table;
  for (size_t k = 0; k < table.Names.size(); ++k) {
    const bool placed = k < ranked.size();
    table.Names[k].Assign(placed ? players[ranked[k]].Name.Text() : "No-One");
    table.Scores[k] = placed ? players[ranked[k]].TotalScore : records::Real6{};
  }
  return table;
}

void ExpectTopTenAndBulletinOf(const fs::path& dir, const std::vector<PlayerRecord>& players) {
  const records::HighScoreTable expected = TopTenOf(players);
  const std::string stored = Slurp(dir / "data" / "HighScor.Dat");
  ASSERT_EQ(stored.size(), records::kHighScoreTableSize);
  EXPECT_EQ(Listed(DecodedAt<records::kHighScoreTableSize, records::HighScoreTable>(stored, 0)), Listed(expected))
      << "data/HighScor.Dat against the top ten of the player file";
  const std::string bulletin = Slurp(dir / records::kBulletinFile);
  EXPECT_TRUE(bulletin == records::TopTenBulletin(expected))
      << records::kBulletinFile << " (" << bulletin.size()
      << " bytes) is not the bulletin of the player file's top ten:\n"
      << Listed(expected);
}

records::PlayerRecord ExpectOneVisit(const fs::path& dir, const std::string& name, int roundsPlayed, bool visitClosed) {
  EXPECT_EQ(fs::exists(dir / "ZMB_TOP.ANS"), visitClosed);  // written by the game's own end only
  EXPECT_FALSE(fs::exists(dir / "data" / "busy.$$$"));
  std::vector<records::PlayerRecord> players = ExpectWholePlayerFile(dir);
  EXPECT_EQ(players.size(), 1u);
  if (players.size() != 1) return {};
  EXPECT_EQ(players[0].Name.Text(), name);
  EXPECT_EQ(players[0].RoundsPlayed, roundsPlayed);
  return players[0];
}

void ExpectNoLockAndACleanCheck(const fs::path& dir) {
  EXPECT_FALSE(fs::exists(dir / "data" / "busy.$$$"));
  const DataToolRun check = RunZembritData({"check", dir.string()});
  EXPECT_EQ(check.Code, 0) << "zembrit-data check:\n" << check.Out << check.Err;
}

namespace {

// The one record a file holds, when it holds exactly one.
template <size_t Size, typename Record>
Record StoredRecord(const fs::path& file) {
  const std::string bytes = Slurp(file);
  EXPECT_EQ(bytes.size(), Size) << file;
  if (bytes.size() < Size) return {};
  return DecodedAt<Size, Record>(bytes, 0);
}

}  // namespace

records::DailyStats StoredStatsOf(const fs::path& dir) {
  return StoredRecord<records::kDailyStatsSize, records::DailyStats>(dir / "data" / "Stats.Dat");
}

records::HighScoreTable StoredTopTenOf(const fs::path& dir) {
  return StoredRecord<records::kHighScoreTableSize, records::HighScoreTable>(dir / "data" / "HighScor.Dat");
}

// Its output goes to files of its own outside every installation.
DataToolRun RunZembritData(const std::vector<std::string>& args) {
  static std::atomic<int> runs{0};
  const std::string stem = (fs::temp_directory_path() /
                            ("zembrit-data-" + std::to_string(getpid()) + "-" + std::to_string(runs.fetch_add(1))))
                               .string();
  std::string command = Quoted(ZEMBRIT_DATA_BINARY);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " >" + Quoted(stem + ".out") + " 2>" + Quoted(stem + ".err");
  const int status = std::system(command.c_str());
  DataToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(stem + ".out"), Slurp(stem + ".err")};
  fs::remove(stem + ".out");
  fs::remove(stem + ".err");
  return run;
}

}  // namespace support
