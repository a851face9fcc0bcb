// The stats record and the day: the settings of the sysop menu, the day's
// high scorer and its bonus at the next day change, and each player's
// daily quotas of minutes and rounds.
#pragma once

#include <functional>

#include "records/record_layouts.h"

namespace records {

inline constexpr int16_t kMaxMinutesPerDay = 30;
inline constexpr int16_t kOutOfTimeMinutes = 2;
inline constexpr int32_t kDailyBonus = 5000;
inline constexpr int16_t kDataVersion = 11;

struct DailyStatsState {
  DailyStats Stats;
  bool RolledOver = false;
  bool SysopAccess = false;
};

extern DailyStatsState Daily;

void ResetDailyStats();

// The start of every visit that reached the game: the records brought up to
// date for the month and the day, the caller found and the quotas applied.
// False when the caller is out of minutes or rounds for today (the notice
// has been shown); the game then goes straight to the closing menu.
bool StartOfVisit();
void DayChange();
bool CheckDailyQuota();
void RecordDailyHigh();

void LoadStats();
void InitStats();
void ReadStats(int32_t position, DailyStats& stats);
// The whole record as given, under the lock. A visit changes the stats
// through UpdateStats instead, so that what other nodes wrote stays.
void WriteStats(const DailyStats& stats);
// The stats record as stored now, changed by `change` and written back,
// under the lock; Stats then holds it. Only what the change sets is this
// visit's: the day's high, the settings of the sysop menu, the day.
void UpdateStats(const std::function<void(DailyStats&)>& change);

void ShowOutOfTime();
void ShowOutOfTurns();
// The caller is new and the player file holds all the players it can.
void ShowPlayerFileFull();

}  // namespace records
