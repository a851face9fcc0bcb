#include "records/hall_of_fame.h"

#include <array>
#include <cerrno>
#include <string>

#include "door/program_end.h"
#include "door/today.h"
#include "records/busy_lock.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "screen/console.h"
#include "screen/notice_box.h"
#include "util/dates.h"
#include "util/text_format.h"

namespace records {

HallOfFameState Hall;

namespace {

constexpr LockPolicy kHallLock{"data\\HallFame.Dat", true};
constexpr int kMonths = 12;

constexpr screen::NoticeLine kRolloverLines[] = {{7, "Please Hold, Monthly Rollover..."}};
constexpr screen::NoticeBox kRolloverBox{17, 3, 67, 12, 5, 9, kRolloverLines};

// Failures on the hall-of-fame file are never reported: each of these gives
// up quietly and leaves the file and the record in memory as they were.

// A file with less than one whole record starts a new hall of fame for this
// month; taking it for a month change would empty the player file.
// Another node may have made it meanwhile. The file is made whole in one
// step: a failure leaves none, and the next visit tries again.
void NewHallOfFame() {
  GuardedWrite(kHallLock, [] {
    if (quiet::HoldsARecord(kHallOfFameFile, kHallOfFameSize)) {
      ReadHallOfFame(1, Hall.Champions);
      return;
    }
    InitHallOfFame();
    std::array<uint8_t, kHallOfFameSize> bytes{};
    Encode(Hall.Champions, bytes);
    quiet::ReplaceRecord(kHallOfFameFile, bytes);
  });
}

bool IsThisMonth(const HallOfFame& hall) {
  return util::UpperCase(hall.Month.Text()) == util::UpperCase(door::MonthName());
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

int WriteRecord(const HallOfFame& hall) {
  std::array<uint8_t, kHallOfFameSize> bytes{};
  Encode(hall, bytes);
  return quiet::WriteRecord(kHallOfFameFile, bytes);
}

// Where the ending month's players wait while the month is closed.
std::string AsidePath() { return OnDisk(kPlayerFile) + ".closed"; }

// The ending month's players are moved aside before the month is closed in
// the hall of fame, so that no failure leaves a closed month with its
// players in place: a month whose close cannot be written gets them back.
bool MovePlayersAside() {
  if (RenameFile(OnDisk(kPlayerFile), AsidePath())) return true;
  if (errno == ENOENT) return false;  // nobody played this month
  FileError(errno != 0 ? errno : EIO, std::string("rename ") + kPlayerFile);
}

void PutPlayersBack() {
  if (!RenameFile(AsidePath(), OnDisk(kPlayerFile))) {
    FileError(errno != 0 ? errno : EIO, std::string("rename ") + kPlayerFile);
  }
}

// Whether the file holds this month now: a write whose close failed may
// have gone in all the same.
bool StoredAsThisMonth() {
  HallOfFame stored;
  ReadHallOfFame(1, stored);
  return IsThisMonth(stored);
}

// The month is closed on the record as the file holds it now: false, with
// that record taken into memory, when another node closed it already. A
// record that cannot be written there is the one failure of the hall of
// fame that ends the visit: the ending month's players get their file back,
// and the month is closed by a later visit, since going on would play the
// new month into the old one.
bool CloseTheMonth() {
  HallOfFame latest = Hall.Champions;
  ReadHallOfFame(1, latest);
  Hall.Champions = latest;
  if (IsThisMonth(latest)) return false;
  RebuildHighScores();  // the top ten of the month that is ending
  EnterChampion(latest);
  latest.Month.Assign(door::MonthName());
  const bool aside = MovePlayersAside();
  if (const int code = WriteRecord(latest); code != 0) {
    if (!StoredAsThisMonth()) {
      if (aside) PutPlayersBack();
      FileError(code, std::string("write ") + kHallOfFameFile);
    }
  }
  Hall.Champions = latest;
  return true;
}

}  // namespace

void ResetHallOfFame() { Hall = HallOfFameState{}; }

void LoadHallOfFame() {
  std::array<uint8_t, kHallOfFameSize> bytes{};
  if (!quiet::ReadRecord(kHallOfFameFile, 0, bytes)) {
    NewHallOfFame();
    return;
  }
  Decode(bytes, Hall.Champions);
}

// A record the door creates has zero bytes after its texts.
void InitHallOfFame() {
  HallOfFame& hall = Hall.Champions;
  hall = HallOfFame{};
  hall.Month.Assign(door::MonthName());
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

// The whole rollover holds the lock, so a node starting in the same new
// month waits and then finds the month closed.
bool MonthEnded() { return !IsThisMonth(Hall.Champions); }

void MonthlyRollover() {
  if (!MonthEnded()) return;
  ShowRolloverNotice();
  LockScope hold(kHallLock);
  if (!CloseTheMonth()) return;
  Daily.RolledOver = true;
  ForgetHeldPlayerFile();
  RemoveFile(AsidePath().c_str());  // one left behind is replaced at the next close
  RebuildHighScores();              // ten empty places
  FindOrAddPlayer();                // the caller is the new month's first player
}

void ShowRolloverNotice() {
  screen::ClearScreen();
  screen::NewLines(2);
  screen::DrawNoticeBox(kRolloverBox);
  screen::NewLines(2);
}

}  // namespace records
