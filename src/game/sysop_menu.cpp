#include "game/sysop_menu.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/door_output.h"
#include "door/host/host.h"
#include "game/menu_frame.h"
#include "records/daily_stats.h"
#include "util/console.h"
#include "util/text_format.h"

namespace game {

namespace {

constexpr int kEchoDelayMs = 250;
constexpr int16_t kEntryLength = 3;  // so a new value lies between -99 and 999
constexpr int16_t kValueRow = 20;
constexpr int16_t kPromptIndent = 20;

constexpr MenuItem kSysopItems[] = {
    {'T', "Turns Per Day"}, {'B', "Toggle Bells"}, {'S', "SecLevel"}, {'Q', "Quit to Main"},
};
constexpr MenuScreen kSysopScreen{kSysopItems, 4, 9, 13, 17};
constexpr std::string_view kSysopKeys = "BTSQ?";

struct ValueEntry {
  std::string_view Current;
  std::string_view Prompt;
};

constexpr ValueEntry kSecLevelEntry{"Current Seclevel is ", "Enter new SecLevel, max. is 999 "};
constexpr ValueEntry kTurnsEntry{"Current Turns amount is ", "Enter new Turns amount, max. is 999 "};

void Echo(std::string_view word) {
  util::SayLn(word);
  door::TheHost().Delay(kEchoDelayMs);
}

// The current value on row 20, the prompt on row 21 from column 21; an
// empty entry keeps the value.
void EnterValue(const ValueEntry& entry, int16_t& field) {
  door::DoorGotoXY(1, kValueRow);
  util::ColorLightBlue();
  util::SayLn(util::CenterText(std::string(entry.Current) + util::IntToText(field)));
  util::SayRepeat(" ", kPromptIndent);
  util::ColorCyan();
  util::Say(entry.Prompt);
  util::ColorWhite();
  util::Say(": ");
  util::ColorLightCyan();
  std::string typed;
  util::InputText(typed, kEntryLength);
  // Three characters convert to -99 ... 999 at most, well inside the field.
  if (!typed.empty()) field = static_cast<int16_t>(util::TextToInt(typed));
}

// Carries out one key; true when it leaves the menu.
bool ActOnKey(char key) {
  records::DailyStats& stats = records::Daily.Stats;
  switch (key) {
    case 'B':
      Echo(stats.BellsOn != 0 ? "Bells Off" : "Bells On");
      stats.BellsOn = stats.BellsOn != 0 ? 0 : 1;
      return false;
    case 'S':
      Echo("SecLevel");
      EnterValue(kSecLevelEntry, stats.SysopLevel);
      return false;
    case 'T':
      Echo("Turns Per Day");
      EnterValue(kTurnsEntry, stats.TurnsPerDay);
      return false;
    case 'Q':
      Echo("Quit");
      return true;
    default:  // '?'
      Echo("Menu");
      return false;
  }
}

// Only the setting the key set goes into the stored record: another node's
// change of the others, and the day's high, stay as stored.
void WriteSetting(char key) {
  const records::DailyStats chosen = records::Daily.Stats;
  records::UpdateStats([key, &chosen](records::DailyStats& stored) {
    if (key == 'B') stored.BellsOn = chosen.BellsOn;
    if (key == 'S') stored.SysopLevel = chosen.SysopLevel;
    if (key == 'T') stored.TurnsPerDay = chosen.TurnsPerDay;
  });
}

}  // namespace

void DrawSysopMenu() { DrawMenuScreen(kSysopScreen); }

void SysopMenu() {
  bool leave = false;
  while (!leave) {
    DrawSysopMenu();
    door::DoorSetColor(15, 3);
    char key = 0;
    util::GetChoice(kSysopKeys, &key);
    leave = ActOnKey(key);
    // Every key is written, the one that leaves included.
    WriteSetting(key);
  }
}

}  // namespace game
