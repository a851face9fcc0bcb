#include "records/daily_stats.h"

#include <algorithm>
#include <array>
#include <string>

#include "door/door_session.h"
#include "door/program_end.h"
#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/hall_of_fame.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "util/console.h"
#include "util/dates.h"
#include "util/notice_box.h"

namespace records {

DailyStatsState Daily;

namespace {

constexpr LockPolicy kStatsLock{"data\\Stats.Dat", true};
constexpr int16_t kNewSysopLevel = 255;  // nobody is offered the settings menu until the sysop says so
constexpr int16_t kNewTurnsPerDay = 10;
constexpr int16_t kPauseIndent = 32;

constexpr util::NoticeLine kOutOfTimeLines[] = {
    {7, "You're out of time"},
    {8, "remaining for today,"},
    {9, "please play again tomorrow."},
};
constexpr util::NoticeLine kOutOfTurnsLines[] = {
    {7, "You've played all of"},
    {8, "your turns for today,"},
    {9, "please play again tomorrow."},
};
constexpr util::NoticeBox kOutOfTimeBox{17, 3, 62, 13, 5, 11, kOutOfTimeLines};
constexpr util::NoticeBox kOutOfTurnsBox{17, 3, 62, 13, 5, 11, kOutOfTurnsLines};

// Failures on the stats file are never reported: each of these gives up
// quietly and leaves the file and the record in memory as they were.


// A file with less than one whole record is treated as missing: reading it
// would leave every setting zero (no rounds for anybody, the settings menu
// for everybody).
void NewStatsFile() {
  InitStats();
  quiet::CreateEmpty(kStatsFile);
  WriteStats(Daily.Stats);
}

void PayDailyBonus(PlayerRecord& player) {
  player.TotalScore = AddPoints(player.TotalScore, kDailyBonus);
  WritePlayer(player);
}

// The day's high score starts again from nothing on a new day.
void StartNewDay(const std::string& today) {
  Daily.Stats.TodayHighName.Assign(kNoOne);
  Daily.Stats.LastDay.Assign(today);
  Daily.Stats.TodayHighScore = Real6{};
  WriteStats(Daily.Stats);
}

void StartPlayersDay(PlayerRecord& player, const std::string& today) {
  player.LastPlayed.Assign(today);
  player.MinutesToday = std::min(door::DoorSession.TimeLimit, kMaxMinutesPerDay);
  player.TodayScore = Real6{};
  player.RoundsAllowed = Daily.Stats.TurnsPerDay;
  player.RoundsPlayed = 0;
  WritePlayer(player);
}

void ShowNotice(const util::NoticeBox& box) {
  util::ClearScreen();
  util::NewLines(2);
  util::DrawNoticeBox(box);
  util::NewLines(2);
  util::SayRepeat(" ", kPauseIndent);
  util::PausePrompt();
}

}  // namespace

void ResetDailyStats() { Daily = DailyStatsState{}; }

bool StartOfVisit() {
  Daily.RolledOver = false;
  LoadStats();
  if (Daily.Stats.DataVersion < kDataVersion) Daily.Stats.DataVersion = kDataVersion;
  if (Daily.Stats.LastDay.Length() == 0) Daily.Stats.LastDay.Assign(util::DateText());
  LoadHighScores();
  LoadHallOfFame();
  MonthlyRollover();
  DayChange();
  FindOrAddPlayer();
  bool goOn = CheckDailyQuota();
  door::DoorSession.TimeLimit = Players.CurrentPlayer.MinutesToday;
  // The game seeds its dice from the clock after this: it owns the generator.
  return goOn;
}

void DayChange() {
  std::string today = util::DateText();
  if (Daily.Stats.LastDay.Text() == today || Daily.RolledOver) return;
  PlayerRecord& player = Players.CurrentPlayer;  // found again by FindOrAddPlayer
  const std::string highName = Daily.Stats.TodayHighName.Text();
  if (ScanPlayerFile(player, [&] { return player.Name.Text() == highName; })) {
    PayDailyBonus(player);  // only the first matching record is paid
    StartNewDay(today);
    return;
  }
  // Nobody to pay (no visit reached its end, or the name went with the
  // month): the day still changes, so the scan is not repeated at every
  // visit and no bonus is paid on the day it was earned.
  StartNewDay(today);
}

bool CheckDailyQuota() {
  PlayerRecord& player = Players.CurrentPlayer;
  std::string today = util::DateText();
  if (player.LastPlayed.Text() != today) StartPlayersDay(player, today);
  // The sysop at the console always gets the settings.
  Daily.SysopAccess = door::DoorSession.SecurityLevel >= Daily.Stats.SysopLevel ||
                      door::DoorSession.BaudRate == 0;
  bool goOn = true;
  if (player.MinutesToday < 1) {
    goOn = false;
    player.MinutesToday = kOutOfTimeMinutes;  // the end of the visit stores what is left
    ShowOutOfTime();
  }
  if (player.RoundsPlayed >= player.RoundsAllowed) {
    goOn = false;
    ShowOutOfTurns();
  }
  return goOn;
}

void RecordDailyHigh() {
  const PlayerRecord& player = Players.CurrentPlayer;
  if (player.TodayScore.Value() < Daily.Stats.TodayHighScore.Value()) return;
  Daily.Stats.TodayHighScore = player.TodayScore;
  Daily.Stats.TodayHighName.Assign(player.Name.Text());
  WriteStats(Daily.Stats);
}

void LoadStats() {
  if (!quiet::HoldsARecord(kStatsFile, kDailyStatsSize)) {
    NewStatsFile();
    return;
  }
  ReadStats(1, Daily.Stats);
}

void InitStats() {
  DailyStats& stats = Daily.Stats;
  stats.BellsOn = 1;
  stats.SysopLevel = kNewSysopLevel;
  stats.TurnsPerDay = kNewTurnsPerDay;
  stats.CreatedMonth.Assign(util::MonthName());
  stats.TodayHighScore = Real6{};
  stats.TodayHighName.Assign(kNoOne);
  stats.DataVersion = 0;
}

void ReadStats(int32_t position, DailyStats& stats) {
  std::array<uint8_t, kDailyStatsSize> bytes{};
  if (position >= 1 && quiet::ReadRecord(kStatsFile, position - 1, bytes)) Decode(bytes, stats);
}

void WriteStats(const DailyStats& stats) {
  std::array<uint8_t, kDailyStatsSize> bytes{};
  Encode(stats, bytes);
  GuardedWrite(kStatsLock, [&bytes] { quiet::WriteRecord(kStatsFile, bytes); });
}

void ShowOutOfTime() { ShowNotice(kOutOfTimeBox); }

void ShowOutOfTurns() { ShowNotice(kOutOfTurnsBox); }

}  // namespace records
