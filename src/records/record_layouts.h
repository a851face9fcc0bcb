// The four records of the data files, byte-compatible with the DOS
// installations the data directories come from. Each record is encoded and
// decoded field by field at the offsets of its layout table (in
// record_layouts.cpp); nothing is converted or checked on the way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/counted_string.h"
#include "records/real6.h"

namespace records {

using Reserved = std::array<uint8_t, 100>;  // never read or set, written back as read

struct PlayerRecord {
  int32_t RecordIndex = 0;
  CountedString<30> Name;
  Real6 TotalScore;
  Real6 TodayScore;
  int16_t RoundsPlayed = 0;
  int16_t RoundsAllowed = 0;
  int16_t MinutesToday = 0;
  CountedString<8> LastPlayed;
  records::Reserved Reserved{};
};

struct HighScoreTable {
  std::array<CountedString<30>, 10> Names;  // place 1 first
  std::array<Real6, 10> Scores;
  records::Reserved Reserved{};
};

struct DailyStats {
  uint8_t BellsOn = 0;  // a boolean as stored: any non-zero byte is on
  int16_t SysopLevel = 0;
  int16_t TurnsPerDay = 0;
  Real6 TodayHighScore;
  CountedString<255> TodayHighName;
  CountedString<10> CreatedMonth;
  CountedString<10> LastDay;
  int16_t DataVersion = 0;
  records::Reserved Reserved{};
};

struct HallOfFame {
  CountedString<3> Month;
  std::array<CountedString<30>, 12> Names;  // January first
  std::array<Real6, 12> Scores;
  records::Reserved Reserved{};
};

inline constexpr size_t kPlayerRecordSize = 162;
inline constexpr size_t kHighScoreTableSize = 470;
inline constexpr size_t kDailyStatsSize = 391;
inline constexpr size_t kHallOfFameSize = 548;

void Decode(std::span<const uint8_t, kPlayerRecordSize> bytes, PlayerRecord& record);
void Encode(const PlayerRecord& record, std::span<uint8_t, kPlayerRecordSize> bytes);
void Decode(std::span<const uint8_t, kHighScoreTableSize> bytes, HighScoreTable& table);
void Encode(const HighScoreTable& table, std::span<uint8_t, kHighScoreTableSize> bytes);
void Decode(std::span<const uint8_t, kDailyStatsSize> bytes, DailyStats& stats);
void Encode(const DailyStats& stats, std::span<uint8_t, kDailyStatsSize> bytes);
void Decode(std::span<const uint8_t, kHallOfFameSize> bytes, HallOfFame& hall);
void Encode(const HallOfFame& hall, std::span<uint8_t, kHallOfFameSize> bytes);

}  // namespace records
