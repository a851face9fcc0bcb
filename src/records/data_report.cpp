#include "records/data_report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <system_error>

#include "door/host/cp437.h"
#include "records/bulletin.h"
#include "records/data_files.h"
#include "util/dates.h"
#include "util/text_format.h"

namespace records {

namespace fs = std::filesystem;

namespace {

// ---- Texts made safe for a terminal --------------------------------------

// A text from a data file: code page 437, shown as its glyphs, so a control
// byte comes out as the PC's picture of it and never as a control.
std::string FromCp437(std::string_view text) { return door::Cp437ToUtf8(text); }

template <size_t N>
std::string FromField(const CountedString<N>& field) {
  return FromCp437(field.Text());
}

// A path as the system gave it: valid UTF-8 with every control character
// (C0, DEL, C1) and every byte that is not UTF-8 replaced by U+FFFD.
std::string CleanUtf8(std::string_view text) {
  constexpr char32_t kReplacement = 0xFFFD;
  auto append = [](std::string& out, char32_t c) {
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    door::AppendUtf8(out, control ? kReplacement : c);
  };
  std::string out;
  door::Utf8Decoder decoder;
  for (size_t i = 0; i < text.size();) {
    switch (decoder.Feed(static_cast<uint8_t>(text[i]))) {
      case door::Utf8Decoder::Step::kComplete:
        append(out, decoder.CodePoint());
        ++i;
        break;
      case door::Utf8Decoder::Step::kIncomplete:
        ++i;
        break;
      case door::Utf8Decoder::Step::kInvalid:
        append(out, kReplacement);
        ++i;
        break;
      case door::Utf8Decoder::Step::kInvalidRetry:
        append(out, kReplacement);
        break;
    }
  }
  if (decoder.Pending()) append(out, kReplacement);
  return out;
}

std::string Shown(const fs::path& path) { return CleanUtf8(path.string()); }

// ---- Finding the files ----------------------------------------------------

std::string_view KindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::not_found:
      return "nothing";
    case fs::file_type::regular:
      return "a file";
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::symlink:
      return "a link";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "something that cannot be reached";
  }
}

// What stands at the path instead of what the game wants there; empty when
// it is that, or a link to that. The entry is only looked at, never opened:
// reading a FIFO or a device would wait or go on for ever.
std::string Misplaced(const fs::path& path, fs::file_type wanted) {
  std::error_code error;
  fs::file_type own = fs::symlink_status(path, error).type();
  if (own == wanted) return {};
  if (own != fs::file_type::symlink) return std::string(KindName(own));
  fs::file_type target = fs::status(path, error).type();
  if (target == wanted) return {};
  std::string link = "a link to " + std::string(KindName(target));
  fs::path to = fs::read_symlink(path, error);
  return error ? link : link + " (" + Shown(to) + ")";
}

// The last parts of the path, as many as the game's own path has:
// "DATA/ZEMBRIT.DAT" of "/bbs/zembrit/DATA/ZEMBRIT.DAT".
fs::path Tail(const fs::path& path, std::string_view gamePath) {
  const fs::path game(gamePath);
  const auto wanted = static_cast<size_t>(std::distance(game.begin(), game.end()));
  const std::vector<fs::path> parts(path.begin(), path.end());
  fs::path tail;
  for (size_t i = parts.size() - std::min(wanted, parts.size()); i < parts.size(); ++i) tail /= parts[i];
  return tail;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) { return util::UpperCase(a) == util::UpperCase(b); }

// The names in the folder of the entry that differ from its name only in
// letter case, in byte order.
std::vector<std::string> OtherSpellings(const fs::path& entry) {
  const std::string name = entry.filename().string();
  const fs::path folder = entry.has_parent_path() ? entry.parent_path() : fs::path(".");
  std::vector<std::string> others;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string found = it->path().filename().string();
    if (found != name && SameIgnoringCase(found, name)) others.push_back(found);
  }
  if (error) throw DataError{"cannot read " + Shown(folder) + ": " + error.message()};
  std::sort(others.begin(), others.end());
  return others;
}

// The entry the game uses for its path below the installation, chosen as
// the game chooses it among names that differ only in case.
FoundEntry Find(const fs::path& installation, std::string_view gamePath, fs::file_type wanted) {
  const fs::path onDisk = OnDisk((installation / gamePath).string());
  const fs::path shown = Tail(onDisk, gamePath);
  FoundEntry entry;
  entry.Name = fs::path(gamePath).filename().string();
  entry.Shown = Shown(shown);
  for (const std::string& other : OtherSpellings(onDisk)) entry.Others.push_back(Shown(shown.parent_path() / other));
  std::error_code error;
  fs::file_status status = fs::symlink_status(onDisk, error);
  if (status.type() == fs::file_type::not_found) return entry;
  if (error) throw DataError{"cannot read " + Shown(onDisk) + ": " + error.message()};
  entry.Path = onDisk;
  entry.Misplaced = Misplaced(onDisk, wanted);
  if (!entry.Usable() || wanted != fs::file_type::regular) return entry;
  entry.Size = fs::file_size(onDisk, error);
  if (error) throw DataError{"cannot read " + Shown(onDisk) + ": " + error.message()};
  return entry;
}

void RequireDirectory(const fs::path& installation) {
  std::error_code error;
  fs::file_status status = fs::status(installation, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throw DataError{"cannot read " + Shown(installation) + ": " + error.message()};
  }
  if (!fs::exists(status)) throw DataError{"no such directory: " + Shown(installation)};
  if (!fs::is_directory(status)) throw DataError{Shown(installation) + " is not a directory"};
}

// "<name>.<offset>.torn" or, for a further tail at the same offset,
// "<name>.<offset>-<n>.torn"; the name in any case, as the player file's.
bool IsTornTailOf(std::string_view entry, std::string_view name) {
  constexpr std::string_view kEnd = ".torn";
  if (entry.size() <= name.size() + 1 + kEnd.size() || !entry.ends_with(kEnd)) return false;
  if (!SameIgnoringCase(entry.substr(0, name.size()), name) || entry[name.size()] != '.') return false;
  std::string_view number = entry.substr(name.size() + 1, entry.size() - name.size() - 1 - kEnd.size());
  auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  size_t dash = number.find('-');
  if (dash == std::string_view::npos) return digits(number);
  return digits(number.substr(0, dash)) && digits(number.substr(dash + 1));
}

// The bulletin is written beside itself and renamed over the old one, which
// replaces anything there but a directory; the game spells it as it is.
FoundEntry FindBulletin(const fs::path& installation) {
  FoundEntry entry;
  entry.Name = entry.Shown = kBulletinFile;
  fs::path path = installation / kBulletinFile;
  std::error_code error;
  if (fs::symlink_status(path, error).type() != fs::file_type::directory) return entry;
  entry.Path = path;
  entry.Misplaced = "a directory";
  return entry;
}

std::vector<SetAsideTail> FindTornTails(const FoundEntry& dataDirectory, const FoundEntry& playerFile) {
  std::vector<SetAsideTail> tails;
  std::error_code error;
  for (fs::directory_iterator it(dataDirectory.Path, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code ignored;
    if (!IsTornTailOf(name, playerFile.Name) || !fs::is_regular_file(it->symlink_status(ignored))) continue;
    uintmax_t size = it->file_size(ignored);
    tails.push_back({Shown(fs::path(dataDirectory.Shown) / name), ignored ? 0 : size});
  }
  if (error) throw DataError{"cannot read " + dataDirectory.Shown + ": " + error.message()};
  std::sort(tails.begin(), tails.end(), [](const auto& a, const auto& b) { return a.Shown < b.Shown; });
  return tails;
}

// ---- Reading the records --------------------------------------------------

std::ifstream OpenForReading(const FoundEntry& file) {
  errno = 0;
  std::ifstream in(file.Path, std::ios::binary);
  if (!in) {
    std::string reason = errno != 0 ? std::generic_category().message(errno) : "cannot be opened";
    throw DataError{"cannot read " + Shown(file.Path) + ": " + reason};
  }
  return in;
}

void CheckStream(const std::ifstream& in, const FoundEntry& file) {
  if (in.bad()) throw DataError{"cannot read " + Shown(file.Path) + ": read error"};
}

std::vector<PlayerRecord> ReadPlayers(const FoundEntry& file) {
  std::vector<PlayerRecord> players;
  if (!file.Usable()) return players;
  std::ifstream in = OpenForReading(file);
  std::array<uint8_t, kPlayerRecordSize> bytes{};
  while (in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
    Decode(bytes, players.emplace_back());
  }
  CheckStream(in, file);
  return players;
}

// The first record of a file that holds one; nothing when there is no whole one.
template <typename Record, size_t Size>
std::optional<Record> ReadFirst(const FoundEntry& file) {
  if (!file.Usable() || file.Size < Size) return std::nullopt;
  std::ifstream in = OpenForReading(file);
  std::array<uint8_t, Size> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  CheckStream(in, file);
  if (!in) return std::nullopt;
  Record record;
  Decode(bytes, record);
  return record;
}

// ---- Numbers --------------------------------------------------------------

bool IsWhole(double value) { return std::floor(value) == value; }

std::string ShortestNumber(double value) {
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// The true value of a score, with thousands separators when it is whole;
// unlike the game's screens, a negative or broken score shows as it is.
std::string StoredScoreText(const Real6& score) {
  double value = score.Value();
  if (!IsWhole(value)) return ShortestNumber(value);
  std::string digits = util::RealToText(std::fabs(value), 10);
  util::InsertCommas(digits);
  return value < 0 ? "-" + digits : digits;
}

// ---- Show as text ---------------------------------------------------------

// Code page 437 text in a column: padded by its characters, then shown.
std::string Column(const std::string& cp437, size_t width) {
  std::string padded = cp437;
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return FromCp437(padded);
}

std::string Right(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The heading of a section, saying which file it comes from and whether
// that file had a record to show.
std::string Heading(std::string_view title, const FoundEntry& file, size_t recordSize, bool single) {
  std::string line = std::string(title) + "  (";
  if (!file.Present()) return line + file.Shown + " not found)\n";
  line += file.Shown;
  if (single && file.Size < recordSize) {
    line += ": no whole record, " + std::to_string(file.Size) + " bytes";
  }
  return line + ")\n";
}

void ShowStats(std::string& out, const InstallationData& data) {
  out += Heading("Settings", data.StatsFile, kDailyStatsSize, true);
  if (!data.Stats) return;
  const DailyStats& stats = *data.Stats;
  out += "  Bells          " + std::string(stats.BellsOn != 0 ? "On" : "Off") + "\n";
  out += "  Sysop level    " + std::to_string(stats.SysopLevel) + "\n";
  out += "  Turns per day  " + std::to_string(stats.TurnsPerDay) + "\n";
  out += "  Data version   " + std::to_string(stats.DataVersion) + "\n";
  out += "  Created month  " + FromField(stats.CreatedMonth) + "\n";
  out += "  Last day       " + FromField(stats.LastDay) + "\n";
  out += "\nToday's high score\n";
  out += "  " + StoredScoreText(stats.TodayHighScore) + "  " + FromField(stats.TodayHighName) + "\n";
}

void ShowTopTen(std::string& out, const InstallationData& data) {
  out += Heading("Top ten", data.HighScoreFile, kHighScoreTableSize, true);
  if (!data.HighScores) return;
  for (size_t place = 0; place < data.HighScores->Names.size(); ++place) {
    out += Right(std::to_string(place + 1), 4) + "  " + Column(data.HighScores->Names[place].Text(), 30) +
           Right(StoredScoreText(data.HighScores->Scores[place]), 20) + "\n";
  }
}

void ShowHallOfFame(std::string& out, const InstallationData& data) {
  out += Heading("Hall of fame", data.HallOfFameFile, kHallOfFameSize, true);
  if (!data.Champions) return;
  const HallOfFame& hall = *data.Champions;
  out += "  Up to date for  " + FromField(hall.Month) + "\n";
  for (size_t month = 0; month < hall.Names.size(); ++month) {
    out += "  " + util::MonthName(static_cast<int>(month) + 1) + "  " + Column(hall.Names[month].Text(), 30) +
           Right(StoredScoreText(hall.Scores[month]), 20) + "\n";
  }
}

void ShowPlayers(std::string& out, const InstallationData& data) {
  out += Heading("Players", data.PlayerFile, kPlayerRecordSize, false);
  if (!data.PlayerFile.Present()) return;
  out += "  " + std::to_string(data.Players.size()) + " players\n";
  if (data.Players.empty()) return;
  out += "  Index  " + Column("Name", 30) + "     Total Score     Today Score   Rounds  Minutes  Last Played\n";
  for (const PlayerRecord& player : data.Players) {
    std::string rounds = std::to_string(player.RoundsPlayed) + " of " + std::to_string(player.RoundsAllowed);
    out += "  " + Right(std::to_string(player.RecordIndex), 5) + "  " + Column(player.Name.Text(), 30) +
           Right(StoredScoreText(player.TotalScore), 16) + Right(StoredScoreText(player.TodayScore), 16) + Right(rounds, 9) +
           Right(std::to_string(player.MinutesToday), 9) + "  " + FromField(player.LastPlayed) + "\n";
  }
}

// ---- Show as JSON ---------------------------------------------------------

// Writes pretty-printed JSON; strings are UTF-8 and escaped here.
class JsonWriter {
 public:
  // An empty key is an element of an array.
  void BeginObject(std::string_view key = {}) { Open(key, '{'); }
  void EndObject() { Close('}'); }
  void BeginArray(std::string_view key = {}) { Open(key, '['); }
  void EndArray() { Close(']'); }
  void String(std::string_view key, std::string_view utf8) { Prefix(key) += Quoted(utf8); }
  void Number(std::string_view key, double value) { Prefix(key) += ShortestNumber(value); }
  void Integer(std::string_view key, int64_t value) { Prefix(key) += std::to_string(value); }
  void Bool(std::string_view key, bool value) { Prefix(key) += value ? "true" : "false"; }
  void Null(std::string_view key) { Prefix(key) += "null"; }
  std::string Text() const { return out_ + "\n"; }

 private:
  static std::string Quoted(std::string_view utf8) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : utf8) {
      auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        quoted += '\\';
        quoted += c;
      } else if (byte < 0x20) {
        quoted += "\\u00";
        quoted += kHex[byte >> 4];
        quoted += kHex[byte & 0x0F];
      } else {
        quoted += c;
      }
    }
    return quoted + "\"";
  }
  void Indent() { out_.append(2 * firsts_.size(), ' '); }
  std::string& Prefix(std::string_view key) {
    if (!firsts_.empty()) {
      if (!firsts_.back()) out_ += ',';
      firsts_.back() = false;
      out_ += '\n';
      Indent();
    }
    if (!key.empty()) out_ += Quoted(key) + ": ";
    return out_;
  }
  void Open(std::string_view key, char bracket) {
    Prefix(key) += bracket;
    firsts_.push_back(true);
  }
  void Close(char bracket) {
    bool empty = firsts_.back();
    firsts_.pop_back();
    if (!empty) {
      out_ += '\n';
      Indent();
    }
    out_ += bracket;
  }

  std::string out_;
  std::vector<bool> firsts_;  // per open container: nothing written in it yet
};

void JsonFiles(JsonWriter& json, const InstallationData& data) {
  json.BeginObject("Files");
  for (const FoundEntry* file : {&data.PlayerFile, &data.HighScoreFile, &data.StatsFile, &data.HallOfFameFile}) {
    if (!file->Present()) {
      json.Null(file->Name);
      continue;
    }
    json.BeginObject(file->Name);
    json.String("Path", file->Shown);
    json.Integer("Size", static_cast<int64_t>(file->Size));
    json.EndObject();
  }
  json.EndObject();
}

void JsonStats(JsonWriter& json, const InstallationData& data) {
  if (!data.Stats) return json.Null("Stats");
  const DailyStats& stats = *data.Stats;
  json.BeginObject("Stats");
  json.Bool("BellsOn", stats.BellsOn != 0);
  json.Integer("SysopLevel", stats.SysopLevel);
  json.Integer("TurnsPerDay", stats.TurnsPerDay);
  json.Integer("DataVersion", stats.DataVersion);
  json.String("CreatedMonth", FromField(stats.CreatedMonth));
  json.String("LastDay", FromField(stats.LastDay));
  json.Number("TodayHighScore", stats.TodayHighScore.Value());
  json.String("TodayHighName", FromField(stats.TodayHighName));
  json.EndObject();
}

void JsonTopTen(JsonWriter& json, const InstallationData& data) {
  if (!data.HighScores) return json.Null("HighScores");
  json.BeginArray("HighScores");
  for (size_t place = 0; place < data.HighScores->Names.size(); ++place) {
    json.BeginObject();
    json.Integer("Place", static_cast<int64_t>(place) + 1);
    json.String("Name", FromField(data.HighScores->Names[place]));
    json.Number("Score", data.HighScores->Scores[place].Value());
    json.EndObject();
  }
  json.EndArray();
}

void JsonHallOfFame(JsonWriter& json, const InstallationData& data) {
  if (!data.Champions) return json.Null("HallOfFame");
  const HallOfFame& hall = *data.Champions;
  json.BeginObject("HallOfFame");
  json.String("Month", FromField(hall.Month));
  json.BeginArray("Champions");
  for (size_t month = 0; month < hall.Names.size(); ++month) {
    json.BeginObject();
    json.String("Month", util::MonthName(static_cast<int>(month) + 1));
    json.String("Name", FromField(hall.Names[month]));
    json.Number("Score", hall.Scores[month].Value());
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void JsonPlayers(JsonWriter& json, const InstallationData& data) {
  if (!data.PlayerFile.Present()) return json.Null("Players");
  json.BeginArray("Players");
  for (size_t position = 0; position < data.Players.size(); ++position) {
    const PlayerRecord& player = data.Players[position];
    json.BeginObject();
    json.Integer("Position", static_cast<int64_t>(position));
    json.Integer("RecordIndex", player.RecordIndex);
    json.String("Name", FromField(player.Name));
    json.Number("TotalScore", player.TotalScore.Value());
    json.Number("TodayScore", player.TodayScore.Value());
    json.Integer("RoundsPlayed", player.RoundsPlayed);
    json.Integer("RoundsAllowed", player.RoundsAllowed);
    json.Integer("MinutesToday", player.MinutesToday);
    json.String("LastPlayed", FromField(player.LastPlayed));
    json.EndObject();
  }
  json.EndArray();
}

// ---- Check ----------------------------------------------------------------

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
  check.Writable(data.Directory, Shown(data.Directory));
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

// ---- The command line -----------------------------------------------------

constexpr std::string_view kUsage =
    "Usage: zembrit-data show [--json] [DIR]\n"
    "       zembrit-data check [DIR]\n"
    "DIR is the game's directory, the one holding data/ (default: the current directory).\n"
    "show prints every record of the data files; check lists what is inconsistent in them\n"
    "and what would stop the game or lose records, and exits with 1 when it finds anything.\n"
    "Both only read.\n";

struct Command {
  std::string Name;
  bool Json = false;
  fs::path Directory = ".";
};

constexpr int kDone = 0;
constexpr int kFound = 1;
constexpr int kFailed = 2;

std::optional<Command> ParseCommand(std::span<const std::string> args) {
  if (args.empty() || (args[0] != "show" && args[0] != "check")) return std::nullopt;
  Command command{args[0]};
  bool haveDirectory = false;
  for (const std::string& arg : args.subspan(1)) {
    if (arg == "--json" && command.Name == "show") {
      command.Json = true;
    } else if (!arg.empty() && arg[0] != '-' && !haveDirectory) {
      command.Directory = arg;
      haveDirectory = true;
    } else {
      return std::nullopt;
    }
  }
  return command;
}

bool AsksForHelp(std::span<const std::string> args) {
  return args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help");
}

// Show reads every record; a data directory or file it cannot read as one
// stops it, where check reports it.
void RequireReadable(const InstallationData& data) {
  if (!data.DataDirectory.Misplaced.empty()) throw DataError{Shown(data.DataDirectory.Path) + " is not a directory"};
  for (const FoundEntry* file : {&data.PlayerFile, &data.HighScoreFile, &data.StatsFile, &data.HallOfFameFile}) {
    if (!file->Misplaced.empty()) throw DataError{Shown(file->Path) + " is not a file"};
  }
}

int RunCheck(const InstallationData& data, const WriteTest& writable, std::ostream& out) {
  std::vector<std::string> problems = CheckInstallation(data, writable);
  for (const std::string& problem : problems) out << problem << "\n";
  if (problems.empty()) {
    out << "No problems found.\n";
    return kDone;
  }
  out << problems.size() << (problems.size() == 1 ? " problem found.\n" : " problems found.\n");
  return kFound;
}

}  // namespace

InstallationData ReadInstallation(const fs::path& directory) {
  RequireDirectory(directory);
  InstallationData data;
  data.Directory = directory;
  data.Bulletin = FindBulletin(directory);
  data.DataDirectory = Find(directory, kDataDirectory, fs::file_type::directory);
  if (!data.DataDirectory.Present()) throw DataError{Shown(directory) + " holds no data directory"};
  if (!data.DataDirectory.Usable()) return data;
  data.PlayerFile = Find(directory, kPlayerFile, fs::file_type::regular);
  data.HighScoreFile = Find(directory, kHighScoreFile, fs::file_type::regular);
  data.StatsFile = Find(directory, kStatsFile, fs::file_type::regular);
  data.HallOfFameFile = Find(directory, kHallOfFameFile, fs::file_type::regular);
  data.TornTails = FindTornTails(data.DataDirectory, data.PlayerFile);
  data.Players = ReadPlayers(data.PlayerFile);
  data.HighScores = ReadFirst<HighScoreTable, kHighScoreTableSize>(data.HighScoreFile);
  data.Stats = ReadFirst<DailyStats, kDailyStatsSize>(data.StatsFile);
  data.Champions = ReadFirst<HallOfFame, kHallOfFameSize>(data.HallOfFameFile);
  return data;
}

std::string ShowText(const InstallationData& data) {
  std::string out = "Zembrit data in " + Shown(data.Directory) + "\n\n";
  ShowStats(out, data);
  out += "\n";
  ShowTopTen(out, data);
  out += "\n";
  ShowHallOfFame(out, data);
  out += "\n";
  ShowPlayers(out, data);
  return out;
}

std::string ShowJson(const InstallationData& data) {
  JsonWriter json;
  json.BeginObject();
  json.String("Directory", Shown(data.Directory));
  JsonFiles(json, data);
  JsonStats(json, data);
  JsonTopTen(json, data);
  JsonHallOfFame(json, data);
  JsonPlayers(json, data);
  json.EndObject();
  return json.Text();
}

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

int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err, const WriteTest& writable) {
  if (AsksForHelp(args)) {
    out << kUsage;
    return kDone;
  }
  std::optional<Command> command = ParseCommand(args);
  if (!command) {
    err << kUsage;
    return kFailed;
  }
  try {
    InstallationData data = ReadInstallation(command->Directory);
    if (command->Name == "check") return RunCheck(data, writable, out);
    RequireReadable(data);
    out << (command->Json ? ShowJson(data) : ShowText(data));
    return kDone;
  } catch (const DataError& error) {
    err << "zembrit-data: " << error.Message << "\n";
  } catch (const std::exception& error) {
    err << "zembrit-data: " << CleanUtf8(error.what()) << "\n";
  }
  return kFailed;
}

}  // namespace records
