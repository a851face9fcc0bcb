#include "records/hall_of_fame.h"

#include <array>
#include <string>

#include "door/program_end.h"
#include "records/busy_lock.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "util/console.h"
#include "util/dates.h"
#include "util/notice_box.h"
#include "util/text_format.h"

namespace records {

HallOfFameState Hall;

namespace {

constexpr LockPolicy kHallLock{"data\\HallFame.Dat", true};
constexpr int kMonths = 12;

constexpr util::NoticeLine kRolloverLines[] = {{7, "Please Hold, Monthly Rollover..."}};
constexpr util::NoticeBox kRolloverBox{17, 3, 67, 12, 5, 9, kRolloverLines};

// Failures on the hall-of-fame file are never reported: each of these gives
// up quietly and leaves the file and the record in memory as they were.


// A file with less than one whole record starts a new hall of fame for this
// month; taking it for a month change would empty the player file.
void NewHallOfFame() {
  InitHallOfFame();
  quiet::CreateEmpty(kHallOfFameFile);
  WriteHallOfFame(Hall.Champions);
}

bool IsThisMonth(const HallOfFame& hall) {
  return util::UpperCase(hall.Month.Text()) == util::UpperCase(util::MonthName());
}

// The ending month's entry gets the top ten's first place; a stored month
// that is no month name (letter case counts) gets no champion.
void EnterChampion(HallOfFame& hall) {
  std::string ending = hall.Month.Text();
  for (int m = 1; m <= kMonths; ++m) {
    if (ending != util::MonthName(m)) continue;
    hall.Names[m - 1].Assign(TopTen.HighScores.Names[0].Text());
    hall.Scores[m - 1] = TopTen.HighScores.Scores[0];
    return;
  }
}

void WriteRecord(const HallOfFame& hall) {
  std::array<uint8_t, kHallOfFameSize> bytes{};
  Encode(hall, bytes);
  quiet::WriteRecord(kHallOfFameFile, bytes);
}

// Enters the champion and moves the hall on to this month, under the lock
// and on the record as the file holds it now: false, with that record taken
// into memory, when another node rolled this month over since this visit
// loaded it.
bool CloseTheMonth() {
  bool closed = false;
  GuardedWrite(kHallLock, [&closed] {
    HallOfFame latest = Hall.Champions;
    ReadHallOfFame(1, latest);
    if (!IsThisMonth(latest)) {
      EnterChampion(latest);
      latest.Month.Assign(util::MonthName());
      WriteRecord(latest);
      closed = true;
    }
    Hall.Champions = latest;
  });
  return closed;
}

}  // namespace

void ResetHallOfFame() { Hall = HallOfFameState{}; }

void LoadHallOfFame() {
  if (!quiet::HoldsARecord(kHallOfFameFile, kHallOfFameSize)) {
    NewHallOfFame();
    return;
  }
  ReadHallOfFame(1, Hall.Champions);
}

void InitHallOfFame() {
  HallOfFame& hall = Hall.Champions;
  hall.Month.Assign(util::MonthName());
  for (auto& name : hall.Names) name.Assign(kNoOneHall);
  for (auto& score : hall.Scores) score = Real6{};
}

void ReadHallOfFame(int32_t position, HallOfFame& hall) {
  std::array<uint8_t, kHallOfFameSize> bytes{};
  if (position >= 1 && quiet::ReadRecord(kHallOfFameFile, position - 1, bytes)) Decode(bytes, hall);
}

void WriteHallOfFame(const HallOfFame& hall) {
  GuardedWrite(kHallLock, [&hall] { WriteRecord(hall); });
}

void MonthlyRollover() {
  if (IsThisMonth(Hall.Champions)) return;
  Daily.RolledOver = true;
  ShowRolloverNotice();
  RebuildHighScores();  // the top ten of the month that is ending
  if (!CloseTheMonth()) return;
  RemoveFile(kHighScoreFile);
  RemoveFile(kPlayerFile);
  LoadHighScores();   // ten empty places
  FindOrAddPlayer();  // the caller is the new month's first player
}

void ShowRolloverNotice() {
  util::ClearScreen();
  util::NewLines(2);
  util::DrawNoticeBox(kRolloverBox);
  util::NewLines(2);
}

}  // namespace records
