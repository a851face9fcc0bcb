// Whole visits of the game on the simulated host, as a board runs them: an
// installation in a scratch directory that is the visit's current directory,
// a configuration file and a DOOR.SYS for the caller, the door started and
// ended as the program does, and the data files read back afterwards, both
// decoded with the record layouts and as raw bytes laid out by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_session.h"
#include "door/door_startup.h"
#include "door/host/host.h"
#include "door/host/sim_host.h"
#include "door/program_end.h"
#include "door/status_line.h"
#include "game/round.h"
#include "game/visit.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/hall_of_fame.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_layouts.h"
#include "support/door_fixture.h"

namespace game::harness {

namespace fs = std::filesystem;

inline constexpr size_t kPlayerSize = 162;

// ---- Bytes laid out by hand ------------------------------------------------

// A whole-number score as the 6-byte number stores it.
inline std::string WholeScore(uint32_t n) {
  std::string bytes(6, '\0');
  if (n == 0) return bytes;
  int top = 31 - std::countl_zero(n);
  uint64_t field = (uint64_t{n} << (39 - top)) & ((uint64_t{1} << 39) - 1);
  bytes[0] = static_cast<char>(129 + top);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<char>(field >> (8 * i));
  return bytes;
}

inline void PutLittleEndian(std::string& bytes, size_t offset, int64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
}

inline void PutCounted(std::string& bytes, size_t offset, std::string_view text) {
  bytes[offset] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

inline std::string LittleEndian(int64_t value, int size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  PutLittleEndian(bytes, 0, value, size);
  return bytes;
}

// A counted text as stored: the length byte and the text.
inline std::string Counted(std::string_view text) { return static_cast<char>(text.size()) + std::string(text); }

struct StoredPlayer {
  std::string Name;
  uint32_t Total = 0;
  uint32_t Today = 0;
  int16_t Played = 0;
  int16_t Allowed = 10;
  int16_t Minutes = 30;
  std::string LastPlayed = "09/30/94";
};

// The 162 bytes of a player record the system created, from the offset table.
inline std::string PlayerBytes(int32_t index, const StoredPlayer& p) {
  std::string bytes(kPlayerSize, '\0');
  PutLittleEndian(bytes, 0, index, 4);
  PutCounted(bytes, 4, p.Name);
  bytes.replace(35, 6, WholeScore(p.Total));
  bytes.replace(41, 6, WholeScore(p.Today));
  PutLittleEndian(bytes, 47, p.Played, 2);
  PutLittleEndian(bytes, 49, p.Allowed, 2);
  PutLittleEndian(bytes, 51, p.Minutes, 2);
  PutCounted(bytes, 53, p.LastPlayed);
  return bytes;
}

struct StoredStats {
  uint8_t BellsOn = 1;
  int16_t SysopLevel = 100;
  int16_t TurnsPerDay = 10;
  uint32_t HighScore = 0;
  std::string HighName = "No-One";
  std::string CreatedMonth = "Sep";
  std::string LastDay = "09/30/94";
  int16_t DataVersion = 11;
};

inline std::string StatsBytes(const StoredStats& s) {
  std::string bytes(391, '\0');
  bytes[0] = static_cast<char>(s.BellsOn);
  PutLittleEndian(bytes, 1, s.SysopLevel, 2);
  PutLittleEndian(bytes, 3, s.TurnsPerDay, 2);
  bytes.replace(5, 6, WholeScore(s.HighScore));
  PutCounted(bytes, 11, s.HighName);
  PutCounted(bytes, 267, s.CreatedMonth);
  PutCounted(bytes, 278, s.LastDay);
  PutLittleEndian(bytes, 289, s.DataVersion, 2);
  return bytes;
}

// The 470 bytes of a top ten whose filled places come first.
inline std::string TopTenBytes(const std::vector<std::pair<std::string, uint32_t>>& places) {
  std::string bytes(470, '\0');
  for (size_t k = 0; k < 10; ++k) {
    bool filled = k < places.size();
    PutCounted(bytes, k * 31, filled ? places[k].first : "No-One");
    bytes.replace(310 + k * 6, 6, WholeScore(filled ? places[k].second : 0));
  }
  return bytes;
}

// The 548 bytes of a hall of fame with one champion (month 1-12) or none.
inline std::string HallBytes(std::string_view month, int championMonth = 0, std::string_view name = "",
                             uint32_t score = 0) {
  std::string bytes(548, '\0');
  PutCounted(bytes, 0, month);
  for (int m = 1; m <= 12; ++m) {
    size_t at = static_cast<size_t>(m - 1);
    PutCounted(bytes, 4 + at * 31, m == championMonth ? name : "No-one");
    bytes.replace(376 + at * 6, 6, WholeScore(m == championMonth ? score : 0));
  }
  return bytes;
}

// The bytes after the text of each of `count` counted fields (capacity
// `capacity`, one after another from `offset`) set to zero: those bytes are
// not part of a text, and a writer may leave there what the field held
// before.
inline std::string ClearTextTails(std::string bytes, size_t offset, size_t capacity, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    size_t at = offset + k * (capacity + 1);
    if (at + capacity + 1 > bytes.size()) break;
    size_t length = std::min<size_t>(static_cast<uint8_t>(bytes[at]), capacity);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + length),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + capacity), '\0');
  }
  return bytes;
}

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Spit(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- Dice ------------------------------------------------------------------

// The forced faces of the stop dice: five frames of a left and a right face;
// the last frame's pair is what the round plays against.
inline std::string StopDice(int left, int right) {
  std::string faces;
  for (int frame = 0; frame < 5; ++frame) faces += {static_cast<char>('0' + left), static_cast<char>('0' + right)};
  return faces;
}

// The forced faces of one roll: five frames for each live die, left to
// right; each die shows its last frame.
inline std::string PlayDice(std::string_view faces) {
  std::string all;
  for (char face : faces) all += std::string(5, face);
  return all;
}

// ---- The visit -------------------------------------------------------------

// A caller as the board's DOOR.SYS describes them.
struct Caller {
  std::string Name = "Dana Whitfield";
  int Port = 1;  // 0: at the board's own keyboard
  int32_t Baud = 2400;
  int Security = 30;
  int Minutes = 45;  // left on the board today
  bool Ansi = true;
};

// The simulated machine, telling the test each time the door looks for a
// key (every pass of every key wait, whoever's key it will be) and each
// time it pauses.
class WatchedHost : public door::SimHost {
 public:
  bool KeyWaiting() override {
    Tell(OnKeyWait);
    return SimHost::KeyWaiting();
  }
  void Delay(int ms) override {
    Tell(OnDelay);
    SimHost::Delay(ms);
  }
  std::function<void()> OnKeyWait;
  std::function<void()> OnDelay;

 private:
  void Tell(const std::function<void()>& watcher) {
    if (!watcher || watching_) return;
    watching_ = true;
    watcher();
    watching_ = false;
  }
  bool watching_ = false;
};

struct VisitEnd {
  bool Returned = false;  // the visit ran to its end; otherwise the door ended it
  int Code = 0;           // the exit code
};

// A scratch installation per test: the configuration names "drop/" as the
// board's drop-file directory.
class VisitTest : public ::testing::Test {
 protected:
  VisitTest() {
    door::UseHost(host);
    ResetEverything();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zembrit-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(std::random_device{}());
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "drop");
    home_ = fs::current_path();
    fs::current_path(dir);
    std::ofstream("zembrit.cfg", std::ios::binary) << "GAP\r\ndrop/\r\nHarbor Lights\r\nPat Sysop\r\n0\r\n";
    host.OnKeyWait = [this] { KeyWait(); };
    host.OnDelay = [this] { DelayStarts(); };
  }
  ~VisitTest() override {
    host.OnKeyWait = nullptr;
    host.OnDelay = nullptr;
    fs::current_path(home_);
    fs::remove_all(dir);
    ResetEverything();
  }

  // Every subsystem as a fresh start of the program leaves it.
  static void ResetEverything() {
    door::ResetAllDoorState();
    records::ResetDailyStats();
    records::ResetHallOfFame();
    records::ResetHighScores();
    records::ResetPlayerFile();
    game::ResetRound();
    game::ContinueVisit = true;
  }

  void WriteDropFile(const Caller& c) {
    std::ofstream drop("drop/DOOR.SYS", std::ios::binary | std::ios::trunc);
    const std::string lines[] = {"COM" + std::to_string(c.Port) + ":",
                                 std::to_string(c.Baud),
                                 "8",
                                 "1",
                                 "Y",
                                 "Y",
                                 "Y",
                                 "Y",
                                 "Y",
                                 c.Name,
                                 "Tucson, AZ",
                                 "602-555-0110",
                                 "",
                                 "",
                                 std::to_string(c.Security),
                                 "",
                                 "",
                                 "",
                                 std::to_string(c.Minutes),
                                 c.Ansi ? "GR" : "NG"};
    for (const std::string& line : lines) drop << line << "\r\n";
  }

  // One run of the program for this caller, pressing these keys (over the
  // line for a caller on line, on the local keyboard otherwise).
  VisitEnd Visit(const Caller& caller, std::string_view keys) {
    WriteDropFile(caller);
    ResetEverything();
    host.Sim().ClearSent();
    if (caller.Port != 0) {
      host.Sim().QueueBytes(keys);
    } else {
      host.QueueKeys(keys);
    }
    minutesAtKeyWait.clear();
    VisitEnd end;
    try {
      door::DoorStartup({"zembrit.cfg"});
      game::RunVisit();
      end.Returned = true;
    } catch (const door::ProgramExit& exit) {
      end.Code = exit.Code;
    }
    try {
      door::DoorExitHandler();
    } catch (const door::ProgramExit&) {
    }
    sent = host.Sim().Sent();
    return end;
  }

  // Called at every key wait and every pause; a test may watch more here.
  virtual void KeyWait() { minutesAtKeyWait.push_back(door::MinutesLeft()); }
  virtual void DelayStarts() {}

  // The script was played out: every key taken and every chosen die
  // rolled, nothing left over for a later visit.
  void ExpectScriptUsedUp() {
    EXPECT_EQ(host.KeysLeft(), 0u);
    EXPECT_FALSE(host.Sim().InputDue());
    EXPECT_EQ(host.ForcedDieFace(), 0) << "dice chosen but not rolled";
  }

  // The texts occur in the caller's stream in this order.
  void ExpectInOrder(std::initializer_list<std::string_view> texts) {
    size_t at = 0;
    for (std::string_view text : texts) {
      size_t found = sent.find(text, at);
      ASSERT_NE(found, std::string::npos) << "\"" << text << "\" missing after byte " << at;
      at = found + text.size();
    }
  }
  bool SentHas(std::string_view text) const { return sent.find(text) != std::string::npos; }

  // The data files, raw.
  static std::string PlayerFile() { return Slurp(records::kPlayerFile); }
  static std::string PlayerRecordBytes(int index) {
    std::string file = PlayerFile();
    size_t at = static_cast<size_t>(index) * kPlayerSize;
    return at + kPlayerSize <= file.size() ? file.substr(at, kPlayerSize) : std::string();
  }
  static std::string StatsFile() { return Slurp(records::kStatsFile); }
  // The tables with their texts' tails cleared.
  static std::string TopTenFile() { return ClearTextTails(Slurp(records::kHighScoreFile), 0, 30, 10); }
  static std::string HallFile() {
    return ClearTextTails(ClearTextTails(Slurp(records::kHallOfFameFile), 0, 3, 1), 4, 30, 12);
  }
  static std::string Bulletin() { return Slurp("ZMB_TOP.ANS"); }

  // The data files, decoded.
  static records::PlayerRecord DecodedPlayer(int index) {
    std::string bytes = PlayerRecordBytes(index);
    records::PlayerRecord record;
    if (bytes.size() != kPlayerSize) {
      ADD_FAILURE() << "no player record " << index;
      return record;
    }
    records::Decode(std::span<const uint8_t, kPlayerSize>(reinterpret_cast<const uint8_t*>(bytes.data()), kPlayerSize),
                    record);
    return record;
  }
  static records::DailyStats DecodedStats() {
    std::string bytes = StatsFile();
    records::DailyStats stats;
    if (bytes.size() != records::kDailyStatsSize) {
      ADD_FAILURE() << "the stats file holds " << bytes.size() << " bytes";
      return stats;
    }
    records::Decode(std::span<const uint8_t, records::kDailyStatsSize>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                       records::kDailyStatsSize),
                    stats);
    return stats;
  }

  // A field of a record as its raw bytes.
  static std::string Field(const std::string& record, size_t offset, size_t size) {
    return record.size() >= offset + size ? record.substr(offset, size) : std::string();
  }
  // A counted text field as its length byte and text.
  static std::string CountedField(const std::string& record, size_t offset) {
    if (record.size() <= offset) return std::string();
    size_t length = static_cast<uint8_t>(record[offset]);
    return record.substr(offset, std::min(length + 1, record.size() - offset));
  }

  WatchedHost host;
  fs::path dir;
  std::string sent;  // what the caller received in the last visit
  std::vector<int16_t> minutesAtKeyWait;

 private:
  fs::path home_;
};

}  // namespace game::harness
