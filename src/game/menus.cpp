#include "game/menus.h"

#include <span>
#include <string_view>

#include "door/door_output.h"
#include "door/host/host.h"
#include "game/board.h"
#include "game/menu_frame.h"
#include "game/round.h"
#include "game/sysop_menu.h"
#include "game/visit.h"
#include "records/daily_stats.h"
#include "records/player_file.h"
#include "records/score_screens.h"
#include "util/console.h"
#include "util/help_screen.h"

namespace game {

namespace {

constexpr int kEchoDelayMs = 250;

// ". ─ ───════─── ─ ." in code page 437: \xC4 is ─, \xCD is ═.
constexpr std::string_view kDivider = ". \xC4 \xC4\xC4\xC4\xCD\xCD\xCD\xCD\xC4\xC4\xC4 \xC4 .";

constexpr MenuItem kSysopMainItems[] = {
    {'P', "Play Zembrit"}, {'H', "HighScores"}, {'I', "Instructions"},
    {'S', "Sysop Menu"},   {'Y', "Your Info"},  {'Q', "Quit Zembrit"},
};
constexpr MenuItem kPlainMainItems[] = {
    {'P', "Play Zembrit"}, {'H', "HighScores"}, {'I', "Instructions"},
    {0, kDivider},         {'Y', "Your Info"},  {'Q', "Quit Zembrit"},
};
constexpr MenuItem kClosingItems[] = {
    {'H', "HighScores"}, {'Y', "Your Info"}, {'Q', "Quit to BBS"},
};

constexpr MenuScreen kSysopMainScreen{kSysopMainItems, 4, 11, 15, 19};
constexpr MenuScreen kPlainMainScreen{kPlainMainItems, 4, 11, 15, 19};
constexpr MenuScreen kClosingScreen{kClosingItems, 4, 8, 12, 16};

void ShowScores() {
  records::ShowHighScores();
  records::ShowMonthlyChamps();
}

// What a key of a menu does: its echo word, then its action (if any); a
// key that ends the menu ends it after the action.
struct Choice {
  char Key;
  std::string_view Echo;
  void (*Action)();
  bool EndsMenu;
};

constexpr Choice kMainChoices[] = {
    {'P', "Play", PlayLoop, true},
    {'H', "HighScores", ShowScores, false},
    {'I', "Instrucs.", util::ShowHelp, false},
    {'S', "Sysop", SysopMenu, false},
    {'Y', "Your Info", records::ShowYourInfo, false},
    {'?', "Redraw", nullptr, false},
    {'Q', "Quit", nullptr, true},
};
constexpr std::string_view kSysopMainKeys = "PHIQYS?";
constexpr std::string_view kPlainMainKeys = "PYHIQ?";

constexpr Choice kClosingChoices[] = {
    {'H', "HighScores", ShowScores, false},
    {'Y', "Your Info", records::ShowYourInfo, false},
    {'Q', "Quit", nullptr, true},
    {'?', "Menu", nullptr, false},
};
constexpr std::string_view kClosingKeys = "HQY?";

// Every allowed key has its choice, so the search always finds one.
const Choice& ChoiceFor(std::span<const Choice> choices, char key) {
  for (const Choice& choice : choices) {
    if (choice.Key == key) return choice;
  }
  return choices.back();
}

void RunMenu(void (*draw)(), std::string_view allowed, std::span<const Choice> choices) {
  for (;;) {
    draw();
    door::DoorSetColor(15, 3);
    char key = 0;
    util::GetChoice(allowed, &key);
    const Choice& choice = ChoiceFor(choices, key);
    util::SayLn(choice.Echo);
    door::TheHost().Delay(kEchoDelayMs);
    if (choice.Action != nullptr) choice.Action();
    if (choice.EndsMenu) return;
  }
}

struct PromptPiece {
  int16_t Foreground;
  std::string_view Text;
};

// On the screen: Play another round [Y/N] :
constexpr PromptPiece kAnotherRoundPrompt[] = {
    {3, "Play another round "}, {15, "["}, {9, "Y"}, {15, "/"}, {9, "N"}, {15, "] : "},
};

bool AskAnotherRound() {
  door::DoorSetColor(3, 0);
  door::DoorGotoXY(1, kMessageRow);
  util::SayRepeat(" ", 79);
  door::DoorGotoXY(27, kMessageRow);
  for (const PromptPiece& piece : kAnotherRoundPrompt) {
    door::DoorSetColor(piece.Foreground, 0);
    util::Say(piece.Text);
  }
  door::DoorSetColor(11, 0);
  char key = 0;
  util::GetChoice("YN", &key);
  util::Say(key == 'Y' ? "Yes" : "No");
  door::TheHost().Delay(kEchoDelayMs);
  return key == 'Y';
}

bool OutOfRounds() {
  const records::PlayerRecord& player = records::Players.CurrentPlayer;
  return player.RoundsPlayed == player.RoundsAllowed;
}

}  // namespace

void ShowMainMenu() { DrawMenuScreen(records::Daily.SysopAccess ? kSysopMainScreen : kPlainMainScreen); }

void MainMenu() {
  RunMenu(ShowMainMenu, records::Daily.SysopAccess ? kSysopMainKeys : kPlainMainKeys, kMainChoices);
}

void PlayLoop() {
  DrawBoard();
  for (;;) {
    BeginRound();
    PlayRound();
    if (Round.RoundQuit) return;
    if (OutOfRounds()) {
      records::ShowOutOfTurns();
      ContinueVisit = false;
      return;
    }
    if (!AskAnotherRound()) {
      records::WritePlayer(records::Players.CurrentPlayer);
      return;
    }
    // The next round draws its dice over the old ones.
    Round.DieInPlay.fill(true);
  }
}

void DrawClosingMenu() { DrawMenuScreen(kClosingScreen); }

void ClosingMenu() {
  RunMenu(DrawClosingMenu, kClosingKeys, kClosingChoices);
  records::WritePlayer(records::Players.CurrentPlayer);
}

}  // namespace game
