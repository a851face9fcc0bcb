#include "screen/help_screen.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "screen/console.h"
#include "screen/console_input.h"

namespace screen {

namespace {

// One step of a page: a line of text, or that many empty lines when the
// count is above 0.
struct HelpItem {
  std::string_view Text;
  int16_t EmptyLines = 0;
};
using HelpPage = std::span<const HelpItem>;

constexpr HelpItem Empty(int16_t count) { return {"", count}; }

// \xC4 is the single horizontal line, \xCD the double one.
constexpr HelpItem kPage1[] = {
    {"            \xC4\xC4\xC4\xCD\xCD\xCD[   Z e m b r i t   H e l p   F i l e   ]\xCD\xCD\xCD\xC4\xC4\xC4"},
    Empty(2),
    {"      Zembrit is a dice game of guts against brains: simple to learn,"},
    {"      hard to master.  The playing area has three parts: the Stop Dice"},
    {"      box at the top, which holds two dice; the open area below it,"},
    {"      where your five dice are rolled; and the information box, which"},
    {"      keeps track of your rounds and your scores."},
    Empty(1),
    {"      Every round starts with a roll of the two Stop Dice, and their"},
    {"      faces limit what you can score.  Then your five play dice are"},
    {"      rolled.  Any play die that shows the same face as either Stop Die"},
    {"      is blanked out and stays out for the rest of the round.  Every die"},
    {"      still in play scores 100 points times its face, and those points"},
    {"      are added to the running total in the round score area just above"},
    {"      the play dice."},
    Empty(1),
};

constexpr HelpItem kPage2[] = {
    {"      After each roll you choose: press your luck, or 'Stop It'.  A"},
    {"      press rolls all the dice still in play once more.  The Stop Dice"},
    {"      keep their faces, so any die that now matches one of them becomes"},
    {"      unavailable as well, and whatever the others show is added to the"},
    {"      round's total."},
    Empty(1),
    {"      Press too often and sooner or later every die is blanked.  When"},
    {"      all five dice are blanked out you are BUSTED, and every point of"},
    {"      that round is lost.  Greed is punished in Zembrit, so learn when"},
    {"      enough is enough."},
    Empty(1),
    {"      Stop It while at least one die is still in play, and the round's"},
    {"      points are banked into your daily and your monthly scores.  Once"},
    {"      banked they are safe: no later round can take them away."},
    Empty(1),
};

constexpr HelpItem kPage3[] = {
    {"      Score 10,000 points in a single round and you win a free round."},
    {"      Every further 5,000 points scored in that same round wins you one"},
    {"      more, so a long run of luck pays off twice."},
    Empty(1),
    {"      At the end of each day the player with the highest daily score,"},
    {"      shown at the bottom of the information box, is given a bonus of"},
    {"      5000 points, with the compliments of"},
    {"      'Zembrit'"},
    Empty(1),
};

constexpr HelpItem kPage4[] = {
    {" \xC4\xC4\xCD\xCD\xCD[ Keys Commands"},
    Empty(2),
    {"         'P' = Zembrit"},
    {"         'S' = Stop It"},
    {"         'H' = View HelpFile"},
    {"         'Q' = Quit Game"},
    {"         'R' = Redraw Screen"},
    Empty(3),
    {"        T H A N K   Y O U   F O R   P L A Y I N G   Z E M B R I T !"},
    Empty(1),
};

constexpr HelpPage kPages[] = {kPage1, kPage2, kPage3, kPage4};

constexpr int16_t kPauseIndent = 32;  // the prompt starts in column 33

void ShowPage(HelpPage page) {
  ClearScreen();
  NewLine();
  ColorCyan();
  for (const HelpItem& item : page) {
    if (item.EmptyLines == 0) {
      SayLn(item.Text);
    } else if (item.EmptyLines == 1) {
      NewLine();
    } else {
      NewLines(item.EmptyLines);
    }
  }
  SayRepeat(" ", kPauseIndent);
  PausePrompt();
}

}  // namespace

void ShowHelp() {
  for (HelpPage page : kPages) ShowPage(page);
}

}  // namespace screen
