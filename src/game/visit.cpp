#include "game/visit.h"

#include <string>

#include "door/door_session.h"
#include "door/status_line.h"
#include "game/dice.h"
#include "game/menus.h"
#include "game/screens.h"
#include "records/bulletin.h"
#include "records/busy_lock.h"
#include "records/daily_stats.h"
#include "records/high_scores.h"
#include "records/player_file.h"

namespace game {

namespace {

// Up to the ANSI check: nothing here reads or writes a record except the
// removal of a lock file an earlier run left behind (a live node's lock
// stays).
void StartVisit() {
  door::DoorSession.StatusTitle = std::string(ProductName) + "  " + std::string(VersionText);
  TidyInstallation();
  records::TopTen.RebuildingHighScores = false;
  records::ClearStaleBusy();
  // A Ctrl-Break on the local keyboard never stops the door here: the
  // terminal host takes the keyboard raw, so there is nothing to switch off.
  ContinueVisit = true;
}

// The day's bookkeeping; a caller out of rounds or minutes has seen the
// notice and goes straight to the closing menu.
void BringRecordsUpToDate() {
  if (!records::StartOfVisit()) ContinueVisit = false;
  SeedDiceFromClock();
}

// The game itself, when the caller may play today. The test is made once:
// the play loop clearing ContinueVisit does not skip the day's high score.
void Play() {
  if (!ContinueVisit) return;
  MainMenu();
  records::RecordDailyHigh();
}

// Every visit that reached the records leaves through here. The bulletin
// shows the top ten as this visit leaves it.
void CloseVisit() {
  ClosingMenu();
  records::StoreMinutesLeft(door::MinutesLeft());
  records::ShowWritingBulletins();
  records::RebuildHighScores();
  records::WriteTopTenBulletin();
}

}  // namespace

void RunVisit() {
  StartVisit();
  ContinueVisit = CheckAnsi();
  if (ContinueVisit) {
    ShowStartupInfo();
    ShowTitle();
    BringRecordsUpToDate();
    Play();
    CloseVisit();
  }
  ShowFarewell();
}

}  // namespace game
