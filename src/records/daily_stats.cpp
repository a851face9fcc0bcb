#include "records/daily_stats.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "door/today.h"
#include "door/door_session.h"
#include "door/program_end.h"
#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/hall_of_fame.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "screen/console.h"
#include "screen/console_input.h"
#include "util/dates.h"
#include "screen/notice_box.h"

namespace records {

DailyStatsState Daily;

namespace {

constexpr LockPolicy kStatsLock{"data\\Stats.Dat", true};
constexpr int16_t kNewSysopLevel = 255;  // nobody is offered the settings menu until the sysop says so
constexpr int16_t kNewTurnsPerDay = 10;
constexpr int16_t kPauseIndent = 32;

constexpr screen::NoticeLine kOutOfTimeLines[] = {
    {7, "You're out of time"},
    {8, "remaining for today,"},
    {9, "please play again tomorrow."},
};
constexpr screen::NoticeLine kOutOfTurnsLines[] = {
    {7, "You've played all of"},
    {8, "your turns for today,"},
    {9, "please play again tomorrow."},
};
constexpr screen::NoticeBox kOutOfTimeBox{17, 3, 62, 13, 5, 11, kOutOfTimeLines};
constexpr screen::NoticeBox kOutOfTurnsBox{17, 3, 62, 13, 5, 11, kOutOfTurnsLines};

constexpr screen::NoticeLine kFullLines[] = {
    {7, "Every place in the game"},
    {8, "is taken this month,"},
    {9, "please play again next month."},
};
constexpr screen::NoticeBox kFullBox{17, 3, 62, 13, 5, 11, kFullLines};

// Failures on the stats file are never reported: each of these gives up
// quietly and leaves the file and the record in memory as they were.

// What every write of this visit carries into the stored record: the data
// version, and the day this visit started on when the file has none yet.
void KeepVisitsDay(DailyStats& stored) {
  if (stored.DataVersion < kDataVersion) stored.DataVersion = kDataVersion;
  if (stored.LastDay.Length() == 0) stored.LastDay.Assign(Daily.Stats.LastDay.Text());
}

// The record as stored now; this visit's copy where the file has none.
DailyStats StoredStats() {
  DailyStats stored = Daily.Stats;
  ReadStats(1, stored);
  KeepVisitsDay(stored);
  return stored;
}

// A file with less than one whole record is treated as missing: reading it
// would leave every setting zero (no rounds for anybody, the settings menu
// for everybody). Another node may have made it meanwhile.
void NewStatsFile() {
  GuardedWrite(kStatsLock, [] {
    if (quiet::HoldsARecord(kStatsFile, kDailyStatsSize)) {
      ReadStats(1, Daily.Stats);
      return;
    }
    // Made whole in one step: a failure leaves the file as it was.
    InitStats();
    std::array<uint8_t, kDailyStatsSize> bytes{};
    Encode(Daily.Stats, bytes);
    quiet::ReplaceRecord(kStatsFile, bytes);
  });
}

// The bonus goes into the high scorer's record as stored; only the first
// record of that name is paid.
void PayDailyBonus(const std::string& highName) {
  if (highName.empty()) return;
  // The caller is looked for in the same pass, for the search that follows.
  const int32_t index = FindInPlayerFile(door::DoorSession.UserName, highName).Named;
  if (index < 0) return;
  PlayerRecord player = ReadPlayerAt(index);
  player.TotalScore = AddPoints(player.TotalScore, kDailyBonus);
  StorePlayer(player);
}

// The day's high score starts again from nothing on a new day.
void StartNewDay(DailyStats& stats, const std::string& today) {
  stats.TodayHighName.Assign(kNoOne);
  stats.LastDay.Assign(today);
  stats.TodayHighScore = Real6{};
}

// Only on the caller's first visit of the day as stored: the same caller on
// another node may have started the day already.
void StartPlayersDay(const std::string& today) {
  UpdateCaller([&today](PlayerRecord& player) {
    if (player.LastPlayed.Text() == today) return;
    player.LastPlayed.Assign(today);
    player.MinutesToday = std::min(door::DoorSession.TimeLimit, kMaxMinutesPerDay);
    player.TodayScore = Real6{};
    player.RoundsAllowed = Daily.Stats.TurnsPerDay;
    player.RoundsPlayed = 0;
  });
}

void ShowNotice(const screen::NoticeBox& box) {
  screen::ClearScreen();
  screen::NewLines(2);
  screen::DrawNoticeBox(box);
  screen::NewLines(2);
  screen::SayRepeat(" ", kPauseIndent);
  screen::PausePrompt();
}

}  // namespace

void ResetDailyStats() { Daily = DailyStatsState{}; }

bool StartOfVisit() {
  Daily.RolledOver = false;
  LoadStats();
  if (Daily.Stats.DataVersion < kDataVersion) Daily.Stats.DataVersion = kDataVersion;
  if (Daily.Stats.LastDay.Length() == 0) Daily.Stats.LastDay.Assign(door::DateText());
  LoadHighScores();
  LoadHallOfFame();
  MonthlyRollover();
  bool recorded = false;
  {
    // One hold of the lock: the day change and the search read the player
    // file once between them, and no node writes in between.
    LockScope hold(kStatsLock);
    DayChange();
    recorded = FindOrAddPlayer();
    if (recorded) StartPlayersDay(door::DateText());
  }
  if (!recorded) {
    ShowPlayerFileFull();
    return false;
  }
  bool goOn = CheckDailyQuota();
  door::DoorSession.TimeLimit = Players.CurrentPlayer.MinutesToday;
  Players.MinutesGiven = door::DoorSession.TimeLimit;
  // The game seeds its dice from the clock after this: it owns the generator.
  return goOn;
}

// Runs on what is stored, under the lock: when several nodes start on a new
// day together, one of them changes the day and pays the bonus. On the
// visit that rolled the month over the day changes too, with no bonus: the
// month it was earned in is closed, and a day left unchanged would pay
// this visit's caller on their next visit of the same day.
//
// The record is read again here whatever the day in memory says: a visit
// whose first read of it failed (quietly) would otherwise go on with no
// settings (no rounds for anybody, the settings menu for everybody) and miss
// the day change.
void DayChange() {
  const std::string today = door::DateText();
  LockScope hold(kStatsLock);
  DailyStats stored = StoredStats();
  Daily.Stats = stored;
  if (stored.LastDay.Text() == today) return;  // another node changed the day
  if (!Daily.RolledOver) PayDailyBonus(stored.TodayHighName.Text());
  // Nobody to pay (no visit reached its end, or the name went with the
  // month): the day still changes, so the scan is not repeated at every
  // visit and no bonus is paid on the day it was earned.
  StartNewDay(stored, today);
  WriteStats(stored);
  Daily.Stats = stored;
}

bool CheckDailyQuota() {
  PlayerRecord& player = Players.CurrentPlayer;
  std::string today = door::DateText();
  if (player.LastPlayed.Text() != today) StartPlayersDay(today);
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

// Against the day's high as stored: another node's higher score of the day
// stays.
void RecordDailyHigh() {
  UpdateStats([](DailyStats& stats) {
    const PlayerRecord& player = Players.CurrentPlayer;
    if (player.TodayScore.Value() < stats.TodayHighScore.Value()) return;
    stats.TodayHighScore = player.TodayScore;
    stats.TodayHighName.Assign(player.Name.Text());
  });
}

void UpdateStats(const std::function<void(DailyStats&)>& change) {
  GuardedWrite(kStatsLock, [&change] {
    DailyStats stored = StoredStats();
    if (change) change(stored);
    WriteStats(stored);
    Daily.Stats = stored;
  });
}

void LoadStats() {
  std::array<uint8_t, kDailyStatsSize> bytes{};
  if (!quiet::ReadRecord(kStatsFile, 0, bytes)) {
    NewStatsFile();
    return;
  }
  Decode(bytes, Daily.Stats);
}

void InitStats() {
  // A record the door creates has zero bytes after its texts; the day
  // stays as the visit has it.
  const CountedString<10> lastDay = Daily.Stats.LastDay;
  DailyStats& stats = Daily.Stats;
  stats = DailyStats{};
  stats.LastDay = lastDay;
  stats.BellsOn = 1;
  stats.SysopLevel = kNewSysopLevel;
  stats.TurnsPerDay = kNewTurnsPerDay;
  stats.CreatedMonth.Assign(door::MonthName());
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

void ShowPlayerFileFull() { ShowNotice(kFullBox); }

}  // namespace records
