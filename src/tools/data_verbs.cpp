#include "tools/data_verbs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>

#include "door/host/cp437.h"
#include "game/sysop_menu.h"
#include "records/bulletin.h"
#include "records/busy_lock.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/shown_text.h"
#include "tools/exit_codes.h"
#include "util/text_format.h"

namespace tools {

namespace {

namespace fs = std::filesystem;
using records::DailyStats;
using records::FromField;
using records::HighScoreTable;
using records::InstallationData;
using records::PlayerRecord;
using records::StoredScoreText;

// ---- What the command line asks for ----------------------------------------

// A setting of the sysop menu: how it reads, and the change asked for.
struct SettingChange {
  std::string Label;
  std::function<std::string(const DailyStats&)> Shown;
  std::function<void(DailyStats&)> Apply;
};

struct Streams {
  std::ostream& Out;
  std::ostream& Err;
};

struct Request;
using Act = int (*)(const Request&, const InstallationData&, Streams);

struct VerbRow {
  std::string_view Name;
  int Words;
  Act Run;
};

struct Request {
  const VerbRow* Verb = nullptr;
  bool Write = true;                     // false for a dry run
  std::optional<SettingChange> Setting;  // set
  std::string Typed;                     // remove, reset: the NAME as typed
  std::optional<std::string> Name;       // ... in code page 437; none when it cannot be spelt there
};

struct NumberSetting {
  std::string_view Word;
  std::string_view Label;
  int16_t DailyStats::*Field;
};
constexpr NumberSetting kNumberSettings[] = {
    {"level", "sysop level", &DailyStats::SysopLevel},
    {"turns", "turns per day", &DailyStats::TurnsPerDay},
};

std::string BellsShown(const DailyStats& stats) { return stats.BellsOn != 0 ? "On" : "Off"; }

SettingChange BellsChange(std::string_view value) {
  const std::string word = util::UpperCase(value);
  if (word != "ON" && word != "OFF") throw UsageError{"set bells takes on or off"};
  const uint8_t on = word == "ON" ? 1 : 0;
  return {"bells", BellsShown, [on](DailyStats& stats) { stats.BellsOn = on; }};
}

// The value as the sysop menu's entry field takes it, with its limits.
SettingChange NumberChange(const NumberSetting& setting, std::string_view value) {
  const std::optional<int16_t> number = game::SettingFromEntry(value);
  if (!number) {
    throw UsageError{"set " + std::string(setting.Word) + " takes a number from -99 to 999, as the sysop menu does"};
  }
  auto field = setting.Field;
  return {std::string(setting.Label), [field](const DailyStats& stats) { return std::to_string(stats.*field); },
          [field, n = *number](DailyStats& stats) { stats.*field = n; }};
}

SettingChange ParseSetting(const std::vector<std::string>& words) {
  if (words[0] == "bells") return BellsChange(words[1]);
  for (const NumberSetting& setting : kNumberSettings) {
    if (words[0] == setting.Word) return NumberChange(setting, words[1]);
  }
  throw UsageError{"set takes bells, level or turns"};
}

// Names are stored in code page 437, as the board gave them; the sysop
// types the glyphs. A name that code page 437 cannot spell is nobody's.
std::optional<std::string> StoredSpelling(const std::string& typed) {
  std::string cp437 = door::Utf8ToCp437(typed);
  if (door::Cp437ToUtf8(cp437) != typed) return std::nullopt;
  return cp437;
}

// ---- The files as stored now ---------------------------------------------------

std::string PlaceShown(const HighScoreTable& table, size_t place) {
  return FromField(table.Names[place]) + " " + StoredScoreText(table.Scores[place]);
}

std::string RecordShown(const InstallationData& data, const PlayerRecord& player) {
  return data.PlayerFile.Shown + " record " + std::to_string(player.RecordIndex) + " (" + FromField(player.Name) + ")";
}

// The stats record; none when there is no stats file. The records read it
// quietly, and the tool must not take a failed read for no record.
std::optional<DailyStats> StoredStats(const InstallationData& data) {
  std::array<uint8_t, records::kDailyStatsSize> bytes{};
  if (!records::quiet::ReadRecord(records::kStatsFile, 0, bytes)) {
    if (!records::FileExists(records::kStatsFile)) return std::nullopt;
    throw records::DataError{"cannot read " + data.StatsFile.Shown};
  }
  DailyStats stats;
  records::Decode(bytes, stats);
  return stats;
}

// The change made to the stats record as stored, under the lock. The
// records write it quietly: the tool reads back that it is there.
void ChangeStats(const std::function<void(DailyStats&)>& change, const InstallationData& data) {
  records::UpdateStats(change);
  const std::optional<DailyStats> stored = StoredStats(data);
  std::array<uint8_t, records::kDailyStatsSize> now{}, wanted{};
  if (stored) {
    DailyStats changed = *stored;
    change(changed);
    records::Encode(*stored, now);
    records::Encode(changed, wanted);
  }
  if (!stored || now != wanted) throw records::DataError{"could not write " + data.StatsFile.Shown};
}

// The bulletin is read only when it is a file of the size it should have:
// anything else there differs, and a FIFO would never end.
bool BulletinIs(const std::string& text) {
  const fs::path path = records::OnDisk(records::kBulletinFile);
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != text.size() || error) return false;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {}) == text;
}

// The file without record `gone`: every later record a place nearer the
// start, its stored index with it; every other byte as it was.
std::vector<uint8_t> Without(const std::vector<PlayerRecord>& players, int32_t gone) {
  std::vector<uint8_t> left;
  left.reserve(players.size() * records::kPlayerRecordSize);
  std::array<uint8_t, records::kPlayerRecordSize> bytes{};
  for (int32_t index = 0; index < static_cast<int32_t>(players.size()); ++index) {
    if (index == gone) continue;
    PlayerRecord player = players[static_cast<size_t>(index)];
    player.RecordIndex = index < gone ? index : index - 1;
    records::Encode(player, bytes);
    left.insert(left.end(), bytes.begin(), bytes.end());
  }
  return left;
}

// ---- The verbs -------------------------------------------------------------------

int NoSuchPlayer(const Request& request, const InstallationData& data, Streams io) {
  io.Err << "zembrit-data: no player in " << data.PlayerFile.Shown << " is named \""
         << records::CleanUtf8(request.Typed) << "\"\n";
  return kNoSuchPlayer;
}

// The record of the name, found as the game finds a caller's (the checked
// file holds each name once); -1 for none.
int32_t FindPlayer(const Request& request, const InstallationData& data) {
  for (size_t index = 0; request.Name && index < data.Players.size(); ++index) {
    if (records::SameName(data.Players[index].Name.Text(), *request.Name)) return static_cast<int32_t>(index);
  }
  return -1;
}

int WriteBulletin(const Request& request, const InstallationData& data, Streams io) {
  const HighScoreTable table = records::BuildHighScores();
  if (BulletinIs(records::TopTenBulletin(table))) {
    io.Out << data.Bulletin.Shown << ": up to date with the players\n";
    return kDone;
  }
  io.Out << data.Bulletin.Shown << ": written from the top ten of the players\n";
  if (request.Write) {
    records::TopTen.HighScores = table;
    records::WriteTopTenBulletin();
  }
  return kDone;
}

int RebuildTopTen(const Request& request, const InstallationData& data, Streams io) {
  const std::optional<HighScoreTable>& stored = data.HighScores;
  const HighScoreTable built = records::BuildHighScores();
  bool changed = false;
  for (size_t place = 0; place < built.Names.size(); ++place) {
    const std::string before = stored ? PlaceShown(*stored, place) : "nothing";
    if (before == PlaceShown(built, place)) continue;
    io.Out << data.HighScoreFile.Shown << " place " << place + 1 << ": " << before << " -> " << PlaceShown(built, place)
           << "\n";
    changed = true;
  }
  if (!changed) io.Out << data.HighScoreFile.Shown << ": up to date with the players\n";
  if (changed && request.Write) records::WriteHighScores(built);  // the tool holds the lock: the players are as read
  return kDone;
}

// The stats record as stored; where the file holds none, a new board's, as
// the first visit makes it.
DailyStats StatsToChange(const Request& request, const InstallationData& data, Streams io) {
  if (data.Stats) return *data.Stats;
  io.Out << data.StatsFile.Shown << ": made new, as a first visit makes it\n";
  if (request.Write) {
    records::LoadStats();
  } else {
    records::InitStats();
  }
  return records::Daily.Stats;
}

int ChangeSetting(const Request& request, const InstallationData& data, Streams io) {
  const SettingChange& setting = *request.Setting;
  const DailyStats stored = StatsToChange(request, data, io);
  DailyStats changed = stored;
  setting.Apply(changed);
  if (setting.Shown(stored) == setting.Shown(changed)) {
    io.Out << data.StatsFile.Shown << ": " << setting.Label << " is " << setting.Shown(stored) << " already\n";
    return kDone;
  }
  io.Out << data.StatsFile.Shown << ": " << setting.Label << " " << setting.Shown(stored) << " -> "
         << setting.Shown(changed) << "\n";
  if (!request.Write) return kDone;
  ChangeStats(setting.Apply, data);
  return kDone;
}

// Rounds played today and minutes used today: none, as a new day has them
// (30 minutes, a day's most). The rounds allowed, free rounds won among
// them, and the points stay.
int ResetPlayersDay(const Request& request, const InstallationData& data, Streams io) {
  const int32_t index = FindPlayer(request, data);
  if (index < 0) return NoSuchPlayer(request, data, io);
  PlayerRecord player = data.Players[static_cast<size_t>(index)];
  const int16_t minutes = records::kMaxMinutesPerDay;
  if (player.RoundsPlayed == 0 && player.MinutesToday == minutes) {
    io.Out << RecordShown(data, player) << ": no rounds played and " << minutes << " minutes left already\n";
    return kDone;
  }
  io.Out << RecordShown(data, player) << ": rounds played " << player.RoundsPlayed << " -> 0, minutes left "
         << player.MinutesToday << " -> " << minutes << "\n";
  if (!request.Write) return kDone;
  player.RoundsPlayed = 0;
  player.MinutesToday = minutes;
  records::StorePlayer(player);
  return kDone;
}

// The day's high score leaves with its holder, as a new day starts it: no
// bonus is paid for it, to nobody and to no later player of the same name.
void ClearDaysHigh(DailyStats& stats) {
  stats.TodayHighName.Assign(records::kNoOne);
  stats.TodayHighScore = records::Real6{};
}

int RemovePlayer(const Request& request, const InstallationData& data, Streams io) {
  const int32_t index = FindPlayer(request, data);
  if (index < 0) return NoSuchPlayer(request, data, io);
  const PlayerRecord& removed = data.Players[static_cast<size_t>(index)];
  const int32_t last = static_cast<int32_t>(data.Players.size()) - 1;
  io.Out << RecordShown(data, removed) << ": removed";
  if (index < last)
    io.Out << "; records " << index + 1 << " to " << last << " move up one place, their indexes with them";
  io.Out << "\n";
  const std::optional<DailyStats>& stats = data.Stats;
  const bool heldTheDay = stats && records::SameName(stats->TodayHighName.Text(), removed.Name.Text());
  if (heldTheDay) {
    io.Out << data.StatsFile.Shown << ": the day's high score " << StoredScoreText(stats->TodayHighScore) << " of "
           << FromField(stats->TodayHighName) << " -> 0 of " << records::kNoOne << "\n";
  }
  io.Out << data.HighScoreFile.Shown << ", " << data.Bulletin.Shown << ": the top ten made again without "
         << FromField(removed.Name) << "\n";
  if (!request.Write) return kDone;
  records::ReplaceFile(records::kPlayerFile, Without(data.Players, index));
  records::ForgetHeldPlayerFile();
  if (heldTheDay) ChangeStats(ClearDaysHigh, data);
  records::RebuildHighScores();
  records::WriteTopTenBulletin();
  return kDone;
}

constexpr VerbRow kVerbs[] = {
    {"bulletin", 0, WriteBulletin}, {"rebuild", 0, RebuildTopTen}, {"set", 2, ChangeSetting},
    {"remove", 1, RemovePlayer},    {"reset", 1, ResetPlayersDay},
};

const VerbRow* FindVerb(std::string_view name) {
  for (const VerbRow& verb : kVerbs) {
    if (verb.Name == name) return &verb;
  }
  return nullptr;
}

Request ParseRequest(const VerbCommand& command) {
  Request request;
  request.Verb = FindVerb(command.Verb);
  if (request.Verb == nullptr || static_cast<int>(command.Words.size()) != request.Verb->Words) {
    throw UsageError{"no such command"};
  }
  request.Write = !command.DryRun;
  if (request.Verb->Name == "set") request.Setting = ParseSetting(command.Words);
  if (request.Verb->Words == 1) {
    request.Typed = command.Words[0];
    if (request.Typed.empty()) throw UsageError{command.Verb + " takes a player's name"};
    request.Name = StoredSpelling(request.Typed);
  }
  return request;
}

// ---- Running one -------------------------------------------------------------------

// The records' paths are the game's own, relative to its directory: the
// tool works in it, as the game does, for as long as this lives.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& directory) : home_(fs::current_path()) { fs::current_path(directory); }
  ~InDirectory() {
    std::error_code ignored;
    fs::current_path(home_, ignored);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path home_;
};

bool Refused(const InstallationData& data, const records::WriteTest& writable, std::ostream& err) {
  const std::vector<std::string> problems = records::CheckInstallation(data, writable);
  if (problems.empty()) return false;
  err << "zembrit-data: nothing changed; check finds " << (problems.size() == 1 ? "this" : "these") << " in "
      << records::ShownPath(data.Directory) << ":\n";
  for (const std::string& problem : problems) err << "  " << problem << "\n";
  return true;
}

// Without a data directory there is no lock to take: what show and check
// say of the installation instead.
bool Unusable(const fs::path& installation, const records::WriteTest& writable, std::ostream& err) {
  std::error_code error;
  const fs::path data = records::OnDisk((installation / records::kDataDirectory).string());
  if (fs::is_directory(installation, error) && fs::is_directory(data, error)) return false;
  if (!Refused(records::ReadInstallation(installation), writable, err)) {
    throw records::DataError{"cannot use " + records::ShownPath(data)};
  }
  return true;
}

// The tool waits for the lock as a node's writes do, with its own word of
// it: it has no screen for the game's.
constexpr records::LockPolicy kToolLock{};

void SayWhenWaiting(std::ostream& err) {
  if (records::CheckBusy()) err << "zembrit-data: waiting for the nodes to let go of " << records::kBusyFile << "\n";
}

}  // namespace

int VerbWords(std::string_view verb) {
  const VerbRow* row = FindVerb(verb);
  return row != nullptr ? row->Words : -1;
}

int RunVerb(const VerbCommand& command, std::ostream& out, std::ostream& err, const records::WriteTest& writable) {
  const Request request = ParseRequest(command);
  const fs::path installation = fs::absolute(command.Directory);
  if (Unusable(installation, writable, err)) return kFailed;
  InDirectory here(installation);
  SayWhenWaiting(err);
  int code = kDone;
  try {
    records::LockScope hold(kToolLock);
    // Read under the lock: a node's write in the middle of it could look
    // like damage.
    const InstallationData data = records::ReadInstallation(installation);
    if (Refused(data, writable, err)) return kFailed;
    code = request.Verb->Run(request, data, {out, err});
  } catch (...) {
    records::RemoveLeftLock();  // a lock this run could not remove is not left to the nodes
    throw;
  }
  if (!request.Write) out << "Dry run: nothing was written.\n";
  return code;
}

}  // namespace tools
