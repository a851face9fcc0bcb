#include "records/installation_check.h"

#include <cstdint>
#include <map>
#include <string_view>

#include "records/shown_text.h"
#include "util/dates.h"
#include "util/text_format.h"

namespace records {

namespace fs = std::filesystem;

namespace {

// Collects the problems of one check, each as "where: what".
class Checker {
 public:
  Checker(std::vector<std::string>& problems, const WriteTest& writable) : problems_(problems), writable_(writable) {}

  void Report(const std::string& where, const std::string& what) { problems_.push_back(where + ": " + what); }

  // The entry as the game finds it: its other spellings, anything that stands
  // where the game wants `what`, and whether the game may write to it.
  void Entry(const FoundEntry& entry, std::string_view what) {
    for (const std::string& other : entry.Others) {
      Report(other, "another spelling of " + entry.Shown + ", which is the one read here");
    }
    if (!entry.Present()) return;
    if (!entry.Misplaced.empty()) {
      return Report(entry.Shown,
                    entry.Misplaced + " where " + std::string(what) + " should be; the game cannot use it");
    }
    Writable(entry.Path, entry.Shown);
  }

  // The game opens every data file for writing and writes into the data
  // directory and beside it, all as the user that runs it.
  void Writable(const fs::path& path, const std::string& shown) {
    if (writable_(path)) return;
    Report(shown, "cannot be written by this user; a visit run by this user fails at its first write there");
  }

  void PlayerFileLength(const FoundEntry& file) {
    if (!file.Usable() || file.Size % kPlayerRecordSize == 0) return;
    Report(file.Shown, NotAMultiple(file, kPlayerRecordSize));
  }

  // A file of one record; `whenShort` says what the game does when it holds
  // no whole one.
  void SingleRecordLength(const FoundEntry& file, size_t recordSize, std::string_view whenShort) {
    if (!file.Usable()) return;
    uintmax_t records = file.Size / recordSize;
    if (records == 0) {
      return Report(file.Shown,
                    "holds no whole record (" + std::to_string(file.Size) + " bytes); " + std::string(whenShort));
    }
    if (file.Size % recordSize != 0) Report(file.Shown, NotAMultiple(file, recordSize));
    if (records > 1) Report(file.Shown, "holds " + std::to_string(records) + " records; the game reads only the first");
  }

  template <size_t N>
  void Length(const std::string& where, std::string_view field, const CountedString<N>& text) {
    if (text.StoredLength() <= N) return;
    Report(where, std::string(field) + " has a length byte of " + std::to_string(text.StoredLength()) +
                      ", over its capacity of " + std::to_string(N));
  }

  void Score(const std::string& where, std::string_view field, const Real6& score) {
    double value = score.Value();
    if (value < 0) Report(where, std::string(field) + " is negative (" + StoredScoreText(score) + ")");
    if (!IsWhole(value)) Report(where, std::string(field) + " is not a whole number (" + StoredScoreText(score) + ")");
  }

 private:
  static std::string NotAMultiple(const FoundEntry& file, size_t recordSize) {
    return std::to_string(file.Size) + " bytes is not a multiple of the record size of " + std::to_string(recordSize) +
           " (" + std::to_string(file.Size % recordSize) + " bytes after the last whole record)";
  }

  std::vector<std::string>& problems_;
  const WriteTest& writable_;
};

// The installation itself, where the bulletin is written, and the data
// directory, where the game writes its lock and creates missing files.
void CheckDirectories(Checker& check, const InstallationData& data) {
  check.Writable(data.Directory, ShownPath(data.Directory));
  check.Entry(data.Bulletin, "the bulletin");
  check.Entry(data.DataDirectory, "the data directory");
}

void CheckPlayers(Checker& check, const InstallationData& data) {
  check.Entry(data.PlayerFile, "the player file");
  check.PlayerFileLength(data.PlayerFile);
  std::map<std::string, size_t> firstWithName;  // the name, upper-cased, to its first position
  for (size_t position = 0; position < data.Players.size(); ++position) {
    const PlayerRecord& player = data.Players[position];
    std::string where = data.PlayerFile.Shown + " record " + std::to_string(position);
    if (player.RecordIndex < 0 || static_cast<size_t>(player.RecordIndex) != position) {
      check.Report(where, "RecordIndex is " + std::to_string(player.RecordIndex) + " but the record is at position " +
                              std::to_string(position));
    }
    check.Length(where, "Name", player.Name);
    check.Length(where, "LastPlayed", player.LastPlayed);
    check.Score(where, "TotalScore", player.TotalScore);
    check.Score(where, "TodayScore", player.TodayScore);
    auto [first, added] = firstWithName.emplace(util::UpperCase(player.Name.Text()), position);
    if (!added) {
      const PlayerRecord& earlier = data.Players[first->second];
      check.Report(where, "the name \"" + FromField(player.Name) + "\" is also record " +
                              std::to_string(first->second) + "'s (\"" + FromField(earlier.Name) + "\")");
    }
  }
  for (const SetAsideTail& tail : data.TornTails) {
    check.Report(tail.Shown, std::to_string(tail.Size) + " bytes set aside from a torn player file");
  }
}

void CheckTopTen(Checker& check, const InstallationData& data) {
  check.Entry(data.HighScoreFile, "the top-ten file");
  check.SingleRecordLength(data.HighScoreFile, kHighScoreTableSize, "the game rebuilds the top ten from the players");
  if (!data.HighScores) return;
  for (size_t place = 0; place < data.HighScores->Names.size(); ++place) {
    std::string where = data.HighScoreFile.Shown + " place " + std::to_string(place + 1);
    check.Length(where, "Name", data.HighScores->Names[place]);
    check.Score(where, "Score", data.HighScores->Scores[place]);
  }
}

void CheckStats(Checker& check, const InstallationData& data) {
  check.Entry(data.StatsFile, "the stats file");
  check.SingleRecordLength(data.StatsFile, kDailyStatsSize,
                           "the game replaces it, losing the sysop's settings and the day's high score");
  if (!data.Stats) return;
  const std::string& where = data.StatsFile.Shown;
  check.Length(where, "CreatedMonth", data.Stats->CreatedMonth);
  check.Length(where, "LastDay", data.Stats->LastDay);
  check.Score(where, "TodayHighScore", data.Stats->TodayHighScore);
}

void CheckHallOfFame(Checker& check, const InstallationData& data) {
  check.Entry(data.HallOfFameFile, "the hall-of-fame file");
  check.SingleRecordLength(data.HallOfFameFile, kHallOfFameSize, "the game replaces it, losing the champions");
  if (!data.Champions) return;
  check.Length(data.HallOfFameFile.Shown, "Month", data.Champions->Month);
  for (size_t month = 0; month < data.Champions->Names.size(); ++month) {
    std::string where = data.HallOfFameFile.Shown + " " + util::MonthName(static_cast<int>(month) + 1);
    check.Length(where, "Name", data.Champions->Names[month]);
    check.Score(where, "Score", data.Champions->Scores[month]);
  }
}

}  // namespace

std::vector<std::string> CheckInstallation(const InstallationData& data, const WriteTest& writable) {
  std::vector<std::string> problems;
  Checker check(problems, writable);
  CheckDirectories(check, data);
  CheckStats(check, data);
  CheckTopTen(check, data);
  CheckHallOfFame(check, data);
  CheckPlayers(check, data);
  return problems;
}

}  // namespace records
