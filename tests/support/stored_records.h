// The data files' records laid out byte by byte from the layout tables, with
// no help from the encoder the record tests check: a score as the 6-byte
// number, other numbers least significant byte first, a text as its length
// byte and then the text. Each record starts as its fill byte throughout,
// so the bytes after each text and the reserved bytes hold the fill.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace support {

inline constexpr size_t kStoredPlayerSize = 162;
inline constexpr size_t kStoredStatsSize = 391;
inline constexpr size_t kStoredTopTenSize = 470;
inline constexpr size_t kStoredHallSize = 548;

// The six bytes of a whole-number score.
std::string WholeScore(uint32_t n);
// A number in `size` bytes, least significant first.
std::string LittleEndian(int64_t value, int size);
// A counted text as stored: the length byte and the text.
std::string Counted(std::string_view text);

// A score as stored: a whole number, or six bytes as they are (fractions,
// negative scores, damage).
struct StoredScore {
  StoredScore(uint32_t whole = 0);
  StoredScore(const std::array<uint8_t, 6>& bytes);
  std::array<uint8_t, 6> Bytes{};
};

// A length of -1 is the text's own length; any other is stored instead.
struct StoredPlayer {
  int32_t RecordIndex = 0;
  std::string Name;
  StoredScore Total{};
  StoredScore Today{};
  int16_t Played = 0;
  int16_t Allowed = 10;
  int16_t Minutes = 30;
  std::string LastPlayed = "09/30/94";
  char Fill = 0;
  int NameLength = -1;
  int LastPlayedLength = -1;
};

std::string PlayerBytes(const StoredPlayer& player);
// The records one after another, each with the index it is given.
std::string PlayerFileBytes(const std::vector<StoredPlayer>& players);

struct StoredStats {
  uint8_t BellsOn = 1;
  int16_t SysopLevel = 100;
  int16_t TurnsPerDay = 10;
  StoredScore HighScore{};
  std::string HighName = "No-One";
  std::string CreatedMonth = "Sep";
  std::string LastDay = "09/30/94";
  int16_t DataVersion = 11;
  char Fill = 0;
  int LastDayLength = -1;
};

std::string StatsBytes(const StoredStats& stats);

struct StoredPlace {
  std::string Name;
  StoredScore Score{};
};

// A top ten of these places, best first; the places after them hold
// "No-One" with 0. Fill goes after the texts, `reserved` in the reserved
// bytes.
std::string TopTenBytes(const std::vector<StoredPlace>& places, char fill = 0, char reserved = 0);

struct StoredChampion {
  std::string Name;
  StoredScore Score{};
};

// Champions by month, 1 for January.
using StoredChampions = std::map<int, StoredChampion>;

// A hall of fame opened in `month`; the months without a champion hold
// "No-one" with 0.
std::string HallBytes(std::string_view month, const StoredChampions& champions = {}, char fill = 0,
                      int monthLength = -1);
// The hall with a champion entered for a month over what was there: the
// bytes after the new name keep what the old one left.
std::string WithChampion(std::string hall, int month, const StoredChampion& champion);

}  // namespace support
