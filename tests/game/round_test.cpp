// Whole rounds on the simulated host with chosen dice and keys, each test in
// a directory of its own with the caller's record in its player file: the
// blanking, the scoring, BUSTED, the free rounds, Stop, Quit, Redraw and
// Help, read back from the round state, the caller's bytes, the screen and
// the player file.
#include "game/round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_output.h"
#include "door/door_session.h"
#include "door/program_end.h"
#include "game/board.h"
#include "records/daily_stats.h"
#include "records/player_file.h"
#include "records/real6.h"
#include "support/forced_dice.h"
#include "support/installation_fixture.h"
#include "support/trimmed.h"
#include "util/text_format.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::string Code(int foreground, int background) {
  return door::AnsiColorCode(static_cast<uint8_t>(foreground | (background << 4)));
}

// The answer to the question follows its white colon in light cyan.
const std::string kAnswerColour = door::AnsiColorChange(0x0F, 0x0B);

// A screen row's cells, columns 1 to 80.
using RowCells = std::vector<door::Cell>;

RowCells CellsOf(const door::TextScreen& screen, int row) {
  RowCells cells;
  for (int column = 1; column <= 80; ++column) cells.push_back(screen.At(column, row));
  return cells;
}

std::string TextOf(const RowCells& cells) {
  std::string text;
  for (door::Cell cell : cells) text += static_cast<char>(cell.Char);
  return support::Trimmed(text);
}

// Every cell that is not a blank shows in this colour.
bool InColour(const RowCells& cells, uint8_t attr) {
  return std::ranges::all_of(cells, [&](door::Cell cell) { return cell.Char == ' ' || cell.Attr == attr; });
}

// What the message line and the arrow line showed as a pause began.
struct Pause {
  int Ms;
  RowCells MessageLine;
  RowCells ArrowLine;
};

size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The faces a round rolls, as SimHost takes them: five frames of the two
// stop dice, of which the last pair stays; then for every roll five frames
// of each live die, of which the last face stays.
std::string Dice(std::string_view stop, const std::vector<std::string>& rolls) {
  std::string faces = "36363636" + std::string(stop);
  for (const std::string& roll : rolls) {
    for (char face : roll) faces += std::string("2514") + face;
  }
  return faces;
}

constexpr int32_t kToday = 500;
constexpr int32_t kTotal = 12345;
constexpr int16_t kPlayed = 2;
constexpr int16_t kAllowed = 10;

class RoundTest : public support::InstallationTest {
 protected:
  support::ForcedDice dice;
  std::vector<Pause> pauses;
  RoundTest() {
    door::DoorSession.UserName = "Dana Whitfield";
    CallerAt(2400);
    records::FindOrAddPlayer();
    SetPlayer();
    DrawBoard();
    TakeSent();
    host.BeforeDelay = [this](int ms) {
      pauses.push_back({ms, CellsOf(host.Screen(), kMessageRow), CellsOf(host.Screen(), kArrowRow)});
    };
  }
  ~RoundTest() override { host.BeforeDelay = nullptr; }
  static records::PlayerRecord& Player() { return records::Players.CurrentPlayer; }
  static void SetPlayer() {
    Player().TodayScore = records::Real6::FromValue(kToday);
    Player().TotalScore = records::Real6::FromValue(kTotal);
    Player().RoundsPlayed = kPlayed;
    Player().RoundsAllowed = kAllowed;
    records::WritePlayer(Player());
  }
  static records::PlayerRecord Stored() {
    records::PlayerRecord record;
    records::ReadPlayer(1, record);
    return record;
  }

  // One round as the play loop runs it; every chosen face and key is used.
  void Play(std::string_view stop, const std::vector<std::string>& rolls, std::string_view keys) {
    dice.Force(Dice(stop, rolls));
    host.QueueKeys(keys);
    BeginRound();
    PlayRound();
    EXPECT_TRUE(dice.UsedUp()) << "chosen faces left over";
    EXPECT_EQ(host.KeysLeft(), 0u) << "keys left over";
  }

  std::string Text(int row, int first, int last) {
    return host.Screen().RowText(row).substr(first - 1, last - first + 1);
  }
  // The texts the message line showed at the pauses of this length.
  std::vector<std::string> MessagesAt(int ms) const {
    std::vector<std::string> texts;
    for (const Pause& pause : pauses) {
      if (pause.Ms == ms) texts.push_back(TextOf(pause.MessageLine));
    }
    return texts;
  }
  // The pauses after a die's score, each under the arrows of the die.
  std::vector<Pause> ScoringPauses() const {
    std::vector<Pause> scoring;
    for (const Pause& pause : pauses) {
      if (pause.Ms == 500 && !TextOf(pause.ArrowLine).empty()) scoring.push_back(pause);
    }
    return scoring;
  }
  bool DieIsBlank(int column, int row) {
    for (int dy = 1; dy <= 3; ++dy) {
      if (Text(row + dy, column + 1, column + 9) != std::string(9, ' ')) return false;
    }
    return true;
  }
};

// ---- Blanking and scoring ---------------------------------------------------

TEST_F(RoundTest, PlayDiceShowingAStopDiceFaceAreBlanked) {
  struct Case {
    std::string Name;
    std::string Stop;
    std::string Roll;
    std::array<bool, 5> Live;
    int32_t Points;
  };
  const std::vector<Case> cases = {
      {"two faces", "25", "12356", {true, false, true, false, true}, 1000},
      {"the same face twice", "44", "41423", {false, true, false, true, true}, 600},
      {"no match", "12", "34563", {true, true, true, true, true}, 2100},
      {"five sixes", "12", "66666", {true, true, true, true, true}, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetRound();
    SetPlayer();
    Play(c.Stop, {c.Roll}, "S");
    EXPECT_EQ(Round.DieInPlay, c.Live);
    EXPECT_EQ(Round.DiceInPlay, std::count(c.Live.begin(), c.Live.end(), true));
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(Round.PlayDice[k], c.Roll[k] - '0');
      EXPECT_EQ(DieIsBlank(kPlayDieColumns[k], kPlayDieRow), !c.Live[k]) << "die " << k + 1;
    }
    EXPECT_EQ(Stored().TodayScore.Value(), kToday + c.Points);
  }
}

TEST_F(RoundTest, PressingRollsOnlyTheLiveDiceAgain) {
  Play("25", {"12356", "346"}, "PS");
  EXPECT_EQ(Round.PlayDice, (std::array<uint8_t, 5>{3, 2, 4, 5, 6}));  // a blanked die keeps its face
  EXPECT_EQ(Round.DiceInPlay, 3);
  EXPECT_TRUE(DieIsBlank(kPlayDieColumns[1], kPlayDieRow));
  EXPECT_TRUE(DieIsBlank(kPlayDieColumns[3], kPlayDieRow));
  EXPECT_EQ(ScoringPauses().size(), 5u + 3u);
  EXPECT_EQ(Stored().TodayScore.Value(), kToday + 1000 + 1300);
}

// A frame sends the pips that change: no die's box goes out again, and the
// pips' colour once after each message (the dice rolled after one share it).
TEST_F(RoundTest, TheDiceRollWithoutSendingTheirBoxesAgain) {
  Play("12", {"34563"}, "S");
  const std::string sent = TakeSent();
  EXPECT_EQ(Count(sent, "\xDA\xC4"), 0u);  // ┌─, the top of a box
  EXPECT_EQ(Count(sent, Code(0, 7)), 2u);
}

TEST_F(RoundTest, TheStopDiceKeepTheFacesOfTheirLastFrame) {
  // Stop frames 12 34 56 21 43, then play dice settling on 5 6 6 5 6.
  dice.Force(
      "1234562143"
      "11115"
      "22226"
      "33336"
      "44445"
      "55556");
  host.QueueKeys("S");
  BeginRound();
  PlayRound();
  EXPECT_EQ(Round.StopDice, (std::array<uint8_t, 2>{4, 3}));
  EXPECT_EQ(Round.PlayDice, (std::array<uint8_t, 5>{5, 6, 6, 5, 6}));
  // Four pips on the left stop die, three on the right.
  EXPECT_EQ(Text(4, 30, 38), " \xFE     \xFE ");
  EXPECT_EQ(Text(5, 30, 38), std::string(9, ' '));
  EXPECT_EQ(Text(4, 42, 50), " \xFE       ");
  EXPECT_EQ(Text(5, 42, 50), "    \xFE    ");
}

TEST_F(RoundTest, EachLiveDieIsScoredUnderItsArrows) {
  Play("25", {"12356"}, "S");
  const std::vector<Pause> scoring = ScoringPauses();
  ASSERT_EQ(scoring.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    const std::string before(static_cast<size_t>(kPlayDieColumns[k] - 1), ' ');
    const std::string arrows = before + " \x19 \x19 \x19 \x19 \x19";
    EXPECT_EQ(TextOf(scoring[k].ArrowLine), arrows) << "die " << k + 1;
    EXPECT_TRUE(InColour(scoring[k].ArrowLine, 0x04)) << "die " << k + 1;
  }
  EXPECT_EQ(Row(11), "");
}

// The messages in white, each for its pause; the question's pieces in
// their colours and the echo after them in light cyan.
TEST_F(RoundTest, TheQuestionIsWrittenInItsPiecesAndTheEchoFollowsIt) {
  Play("12", {"34563"}, "S");
  const std::vector<std::string> shortPauses = {
      util::CenterText("Rolling Stop Dice..."), util::CenterText("Rolling Your Dice..."),
      util::CenterText("Calculating Totals..."), std::string(26, ' ') + "[P]Zembrit or [S]top it : Stop"};
  EXPECT_EQ(MessagesAt(250), shortPauses);
  EXPECT_EQ(MessagesAt(500).back(), util::CenterText("Adding totals..."));
  for (const Pause& pause : pauses) {
    if (pause.Ms != 250 || TextOf(pause.MessageLine) == shortPauses.back()) continue;
    EXPECT_TRUE(InColour(pause.MessageLine, 0x0F)) << TextOf(pause.MessageLine);
  }
  struct Piece {
    int First;
    int Last;
    uint8_t Attr;
  };
  const Piece pieces[] = {{27, 27, 15}, {28, 28, 9},  {29, 29, 15}, {30, 40, 3},  {41, 41, 15},
                          {42, 42, 9},  {43, 43, 15}, {44, 50, 3},  {51, 52, 15}, {53, 56, 11}};
  const RowCells& question = pauses[pauses.size() - 2].MessageLine;  // before "Adding totals..."
  for (const Piece& piece : pieces) {
    for (int column = piece.First; column <= piece.Last; ++column) {
      const door::Cell cell = question[static_cast<size_t>(column - 1)];
      if (cell.Char != ' ') {
        EXPECT_EQ(cell.Attr, piece.Attr) << "column " << column;
      }
    }
  }
}

// ---- BUSTED -------------------------------------------------------------------

TEST_F(RoundTest, ARollWithNoLiveDieLeftIsBusted) {
  struct Case {
    std::string Name;
    std::vector<std::string> Rolls;
    std::string Keys;
  };
  for (const Case& c : {Case{"on the first roll", {"12121"}, ""}, Case{"after a press", {"34561", "2121"}, "P"}}) {
    SCOPED_TRACE(c.Name);
    ResetRound();
    SetPlayer();
    pauses.clear();
    Play("12", c.Rolls, c.Keys);
    EXPECT_EQ(Round.DiceInPlay, 0);
    EXPECT_EQ(Round.RoundTotal, 0);
    EXPECT_FALSE(Round.RoundQuit);
    EXPECT_EQ(Text(9, 29, 53), "    Round Total = 0      ");
    EXPECT_EQ(MessagesAt(1000), std::vector<std::string>{util::CenterText("BUSTED!!!")});
    EXPECT_TRUE(InColour(pauses.back().MessageLine, 0x0F));
    records::PlayerRecord stored = Stored();
    EXPECT_EQ(stored.TodayScore.Value(), kToday);
    EXPECT_EQ(stored.TotalScore.Value(), kTotal);
    EXPECT_EQ(stored.RoundsPlayed, kPlayed + 1);
    EXPECT_EQ(Player().TodayScore.Value(), kToday);
  }
}

TEST_F(RoundTest, BustedKeepsTheFreeRoundsAlreadyWon) {
  Play("12", {"66666", "66666", "66666", "66666", "12121"}, "PPPP");
  EXPECT_EQ(Round.DiceInPlay, 0);
  EXPECT_EQ(Stored().RoundsAllowed, kAllowed + 1);
  EXPECT_EQ(Stored().TodayScore.Value(), kToday);
  EXPECT_EQ(Stored().TotalScore.Value(), kTotal);
  EXPECT_EQ(Text(18, 34, 46), "Round 3 of 11");
}

// ---- Free rounds --------------------------------------------------------------

TEST_F(RoundTest, FreeRoundsComeAtTenThousandThenEveryFiveThousandAfterAnAward) {
  struct Case {
    std::string Name;
    std::vector<std::string> Rolls;
    int32_t Points;
    int Awards;
  };
  const std::vector<std::string> to11200 = {"66666", "66666", "66666", "66641"};  // 9,000 then 2,200
  auto then = [&](std::vector<std::string> more) {
    std::vector<std::string> rolls = to11200;
    rolls.insert(rolls.end(), more.begin(), more.end());
    return rolls;
  };
  const std::vector<Case> cases = {
      {"passing 5,000 before the first award earns nothing", {"66666", "66666"}, 6000, 0},
      {"9,700 earns nothing", {"66666", "66666", "66666", "34212"}, 9700, 0},
      {"exactly 10,000 earns the first", {"66666", "66666", "66666", "33412"}, 10000, 1},
      {"11,200 earns the first", to11200, 11200, 1},
      {"3,800 more after 11,200 earns nothing", then({"6666", "6441"}), 15000, 1},
      {"5,000 more after 11,200 earns the next", then({"6666", "6441", "444"}), 16200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetRound();
    SetPlayer();
    pauses.clear();
    Play("12", c.Rolls, std::string(c.Rolls.size() - 1, 'P') + "S");
    EXPECT_EQ(Stored().RoundsAllowed, kAllowed + c.Awards);
    EXPECT_EQ(Player().RoundsAllowed, kAllowed + c.Awards);
    const std::vector<std::string> awards(static_cast<size_t>(c.Awards), util::CenterText("FREE ROUND!!!"));
    EXPECT_EQ(MessagesAt(1000), awards);
    for (const Pause& pause : pauses) {
      if (pause.Ms == 1000) {
        EXPECT_TRUE(InColour(pause.MessageLine, 0x03));
      }
    }
    EXPECT_EQ(Stored().TodayScore.Value(), kToday + c.Points);
    EXPECT_EQ(Round.FreeRoundWon, c.Awards > 0);
    EXPECT_EQ(Text(18, 34, 46), "Round 3 of " + std::to_string(kAllowed + c.Awards));
  }
}

// ---- Stop and Quit --------------------------------------------------------------

TEST_F(RoundTest, StopBanksTheTotalIntoBothScores) {
  Play("25", {"12356"}, "S");
  records::PlayerRecord stored = Stored();
  EXPECT_EQ(stored.TodayScore.Value(), kToday + 1000);
  EXPECT_EQ(stored.TotalScore.Value(), kTotal + 1000);
  EXPECT_EQ(stored.RoundsPlayed, kPlayed + 1);
  EXPECT_EQ(Player().TotalScore.Value(), kTotal + 1000);
  EXPECT_EQ(Round.RoundTotal, 0);
  EXPECT_FALSE(Round.RoundQuit);
  EXPECT_EQ(Text(9, 29, 53), "    Round Total = 0      ");
  EXPECT_EQ(Text(19, 17, 21), "1,500");
  EXPECT_EQ(Text(19, 63, 68), "13,345");
  EXPECT_EQ(Row(10), std::string(32, ' ') + "Adding totals...");
}

TEST_F(RoundTest, QuitLeavesTheScoresButCountsTheRound) {
  Play("12", {"34563"}, "Q");
  records::PlayerRecord stored = Stored();
  EXPECT_EQ(stored.TodayScore.Value(), kToday);
  EXPECT_EQ(stored.TotalScore.Value(), kTotal);
  EXPECT_EQ(stored.RoundsPlayed, kPlayed + 1);
  EXPECT_TRUE(Round.RoundQuit);
  EXPECT_EQ(Round.RoundTotal, 0);
  std::string sent = TakeSent();
  EXPECT_NE(sent.find(kAnswerColour + "Quit"), std::string::npos);
  EXPECT_EQ(MessagesAt(500).back(), util::CenterText("Quitting..."));
  EXPECT_TRUE(InColour(pauses.back().MessageLine, 0x0B));
}

TEST_F(RoundTest, ARoundBegunCountsAtOnceAndStartsItsFlagsAfresh) {
  Round.DieInPlay = {false, false, true, false, false};
  Round.FreeRoundWon = true;
  Round.FreeRoundPoints = 4000;
  BeginRound();
  EXPECT_EQ(Round.DieInPlay, (std::array<bool, 5>{true, true, true, true, true}));
  EXPECT_FALSE(Round.FreeRoundWon);
  EXPECT_EQ(Round.FreeRoundPoints, 0);
  EXPECT_EQ(Stored().RoundsPlayed, kPlayed + 1);
}

TEST_F(RoundTest, KeysOutsideTheQuestionsSetAreIgnored) {
  Play("12", {"34563"}, "xz1 s");
  EXPECT_EQ(Stored().TodayScore.Value(), kToday + 2100);
}

// ---- Redraw and Help ------------------------------------------------------------

struct Snapshot {
  std::vector<std::string> Rows;
  RoundState State;
  int16_t Allowed;
};

// The door ends the visit at the next key wait: the round stands at its
// question, as it would when the caller's carrier dropped there.
class QuestionTest : public RoundTest {
 protected:
  Snapshot AtTheQuestion(std::string_view keys) {
    ResetRound();
    Player().RoundsPlayed = kPlayed;
    DrawBoard();
    dice.Force(Dice("25", {"12356"}));
    host.QueueKeys(keys);
    BeginRound();
    EXPECT_THROW(PlayRound(), door::ProgramExit);
    Snapshot shot{{}, Round, Player().RoundsAllowed};
    for (int row = 1; row <= 23; ++row) shot.Rows.push_back(host.Screen().RowText(row));
    return shot;
  }
};

TEST_F(QuestionTest, RedrawAndHelpComeBackToTheSameQuestion) {
  host.RequestStop();
  Snapshot first = AtTheQuestion("");
  for (std::string_view keys : {"R", "H    "}) {
    SCOPED_TRACE(std::string(keys));
    TakeSent();
    Snapshot again = AtTheQuestion(keys);
    for (int row = 1; row <= 23; ++row) {
      if (row == 9) continue;  // the redraw leaves the round-total panel to the next score
      EXPECT_EQ(again.Rows[row - 1], first.Rows[row - 1]) << "row " << row;
    }
    EXPECT_EQ(again.Rows[8].substr(29, 22), std::string(22, ' '));
    EXPECT_EQ(again.State.StopDice, first.State.StopDice);
    EXPECT_EQ(again.State.PlayDice, first.State.PlayDice);
    EXPECT_EQ(again.State.DieInPlay, first.State.DieInPlay);
    EXPECT_EQ(again.State.DiceInPlay, first.State.DiceInPlay);
    EXPECT_EQ(again.State.RoundTotal, first.State.RoundTotal);
    EXPECT_EQ(again.State.FreeRoundPoints, first.State.FreeRoundPoints);
    EXPECT_EQ(again.Allowed, first.Allowed);
    std::string echo = keys == "R" ? "Redraw" : "Help";
    EXPECT_NE(TakeSent().find(kAnswerColour + echo), std::string::npos);
  }
  EXPECT_EQ(first.Rows[9].substr(26, 26), "[P]Zembrit or [S]top it : ");
  EXPECT_EQ(first.State.RoundTotal, 1000);
}

// The caller asking for the board again gets all of it: what the redraw
// sends from its clearing on paints the whole screen by itself.
TEST_F(QuestionTest, TheRedrawSendsTheWholeBoard) {
  host.RequestStop();
  AtTheQuestion("R");
  const std::string sent = TakeSent();
  const size_t clearing = sent.rfind(Code(15, 0) + "\x1b[2J");
  ASSERT_NE(clearing, std::string::npos);
  EXPECT_TRUE(CallerSeesTheLocalScreen(sent.substr(clearing)));
  EXPECT_EQ(Row(10).substr(26), "[P]Zembrit or [S]top it :");
}

TEST_F(RoundTest, AfterRedrawOrHelpStopBanksTheSameTotal) {
  for (std::string_view keys : {"RS", "H    S", "RRHxxxxS"}) {
    SCOPED_TRACE(std::string(keys));
    ResetRound();
    SetPlayer();
    Play("25", {"12356"}, keys);
    EXPECT_EQ(Stored().TodayScore.Value(), kToday + 1000);
    EXPECT_EQ(Stored().RoundsAllowed, kAllowed);
  }
}

}  // namespace
}  // namespace game
