// What the caller's line carries for the screens of a visit: the bytes sent
// and the number of flushes (each one write to the line) for the title
// screen, the main menu, one full board and one round from the stop dice to
// Stop; for the round also what it leaves changed on the screen and what
// each frame of the dice costs; and the full board once more for a caller
// whose terminal speaks UTF-8 (every glyph above 127 two or three bytes).
// The door runs on the simulated host, so the figures are exact and the
// time measured is the door's own work, not the delays of the round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "door/caller_charset.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/text_screen.h"
#include "door/local_ansi.h"
#include "door/status_line.h"
#include "game/board.h"
#include "game/dice.h"
#include "game/menus.h"
#include "game/round.h"
#include "game/screens.h"
#include "records/daily_stats.h"
#include "records/player_file.h"
#include "support/forced_dice.h"
#include "support/sim_host.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The faces a measured round rolls.
support::ForcedDice& ChosenDice() {
  static support::ForcedDice dice;
  return dice;
}

// The simulated host, noting how much the caller had been sent at each
// pause and how long the pause was.
class PausesNoted : public door::SimHost {
 public:
  struct Pause {
    size_t SentBefore;
    int Ms;
  };
  void Delay(int ms) override {
    Pauses.push_back({Sim().Sent().size(), ms});
    SimHost::Delay(ms);
  }
  std::vector<Pause> Pauses;
};

// A caller on line at 2400 with time to spare, and a data directory of its
// own for the round's writes of the caller's record.
PausesNoted& CallerOnLine() {
  static PausesNoted host;
  static bool ready = false;
  door::UseHost(host);
  if (ready) return host;
  ready = true;
  host.SetTimeBudgetMs(std::numeric_limits<uint64_t>::max());
  const fs::path dir = fs::temp_directory_path() / "zembrit-visit-bench";
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::current_path(dir);
  door::ResetDoorSession();
  door::ResetLocalAnsi();
  door::ResetDoorOutput();
  door::ResetStatusLine();
  door::DoorSession.UserName = "Dana Whitfield";
  door::DoorSession.BaudRate = 2400;
  door::DoorSession.ComPort = 1;
  door::DoorSession.TimeLimit = 32767;  // the round's virtual minutes never run out
  door::DoorSession.SecurityLevel = 30;
  host.Sim().Open(1);
  host.Screen().SetWindow({1, 1, 80, 23});
  door::StartTheClock();
  records::ResetDailyStats();
  records::StartOfVisit();
  door::DoorSession.TimeLimit = 32767;  // the day's 30 minutes would run out in virtual time
  return host;
}

// Runs one screen per iteration, after what it needs is prepared, and
// reports what reached the line: the bytes, and the flushes including the
// one the next wait makes of what is left over.
void MeasureLine(benchmark::State& state, const std::function<void(door::SimHost&)>& prepare,
                 const std::function<void()>& screen) {
  door::SimHost& host = CallerOnLine();
  int64_t bytes = 0;
  int64_t flushes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(host);
    host.Sim().ClearSent();
    host.Sim().Flush();
    const int before = host.Sim().Flushes();
    state.ResumeTiming();
    screen();
    state.PauseTiming();
    host.Sim().Flush();
    bytes = static_cast<int64_t>(host.Sim().Sent().size());
    flushes = host.Sim().Flushes() - before;
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["flushes"] = static_cast<double>(flushes);
}

void NothingToPrepare(door::SimHost&) {}

// A key the caller presses well after the door starts waiting for it (the
// round's rolls take some eight seconds), so the wait flushes the screen
// as it does for a caller who looks before pressing.
void PressLater(door::SimHost& host, std::string_view key) { host.Sim().QueueBytes(key, host.MonotonicMs() + 30000); }

void BM_TitleScreen(benchmark::State& state) {
  MeasureLine(
      state, [](door::SimHost& host) { PressLater(host, " "); }, ShowTitle);
}
BENCHMARK(BM_TitleScreen);

void BM_MainMenu(benchmark::State& state) { MeasureLine(state, NothingToPrepare, ShowMainMenu); }
BENCHMARK(BM_MainMenu);

// The whole board as the caller sees it during a round: the art, the seven
// dice and the information box.
void BM_FullBoard(benchmark::State& state) { MeasureLine(state, NothingToPrepare, RedrawBoard); }
BENCHMARK(BM_FullBoard);

// The same board through the UTF-8 translation, against BM_FullBoard's
// bytes for a code page 437 caller.
void BM_FullBoardToAUtf8Caller(benchmark::State& state) {
  CallerOnLine();
  door::DoorSession.CallerCharset = door::CharacterSet::kUtf8;
  door::ChooseCallerCharset();
  MeasureLine(state, NothingToPrepare, RedrawBoard);
  door::ResetCallerCharset();
  door::DoorSession.CallerCharset = door::CharacterSet::kCp437;
}
BENCHMARK(BM_FullBoardToAUtf8Caller);

// ---- One round and what it leaves on the screen ----------------------------

// Rows 1 to 22: row 23, the caller bar, shows the clock and the minutes
// left, which move with the virtual time and not with the round (24 and 25
// are the sysop's status line).
constexpr int kBoardRows = 22;
constexpr int kLineBitsPerByte = 10;  // 8N1: a start bit, eight data bits, a stop bit
constexpr int kFrameMs = 100;

using ScreenCells = std::vector<door::Cell>;

ScreenCells BoardCells(const door::TextScreen& screen) {
  ScreenCells cells;
  for (int row = 1; row <= kBoardRows; ++row) {
    for (int column = 1; column <= door::TextScreen::kColumns; ++column) cells.push_back(screen.At(column, row));
  }
  return cells;
}

// Two cells look alike when they show the same glyph in the same colours;
// of a blank only the background shows.
bool LookAlike(door::Cell a, door::Cell b) {
  if (a.Char == ' ' && b.Char == ' ') return (a.Attr & 0xF0) == (b.Attr & 0xF0);
  return a == b;
}

// The bytes that paint, on a blank screen, the cells a predicate picks, in
// the door's own sequences: per row, each run of such cells starts with a
// cursor position (ESC[row;columnH), and each cell is its glyph, after a
// colour code (ESC[0;...m) where it would not look as it should in the
// colour of the cell painted just before it (a blank looks the same in any
// colour of its background).
size_t PaintingBytes(const ScreenCells& after, const std::function<bool(int row, int column)>& picked) {
  size_t bytes = 0;
  int colour = -1;
  for (int row = 1; row <= kBoardRows; ++row) {
    bool inRun = false;
    for (int column = 1; column <= door::TextScreen::kColumns; ++column) {
      const size_t at = static_cast<size_t>((row - 1) * door::TextScreen::kColumns + column - 1);
      if (!picked(row, column)) {
        inRun = false;
        continue;
      }
      if (!inRun) bytes += ("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H").size();
      inRun = true;
      if (colour < 0 || !LookAlike(after[at], {after[at].Char, static_cast<uint8_t>(colour)})) {
        bytes += door::AnsiColorCode(after[at].Attr).size();
        colour = after[at].Attr;
      }
      bytes += 1;
    }
  }
  return bytes;
}

// The cells that look different after than before.
size_t ChangedCellsBytes(const ScreenCells& before, const ScreenCells& after) {
  return PaintingBytes(after, [&](int row, int column) {
    const size_t at = static_cast<size_t>((row - 1) * door::TextScreen::kColumns + column - 1);
    return !LookAlike(before[at], after[at]);
  });
}

struct Place {
  int Column;
  int Row;
  int Width;
  int Height;
};

// The board's places a round draws on: the dice whole, the round-total
// panel, the message line and the arrow lines. (It also draws the
// information box again, whose fields change only when a round is banked.)
std::vector<Place> RoundPlaces() {
  std::vector<Place> places;
  for (int column : kStopDieColumns) places.push_back({column, kStopDieRow, 11, 5});
  places.push_back({29, 9, 25, 1});
  places.push_back({1, kMessageRow, 79, 1});
  for (int column : kPlayDieColumns) {
    places.push_back({column, kArrowRow, 10, 1});
    places.push_back({column, kPlayDieRow, 11, 5});
  }
  return places;
}

// The final content of the places a round draws on.
size_t PlacesBytes(const ScreenCells& after) {
  const std::vector<Place> places = RoundPlaces();
  return PaintingBytes(after, [&](int row, int column) {
    return std::any_of(places.begin(), places.end(), [&](const Place& place) {
      return column >= place.Column && column < place.Column + place.Width && row >= place.Row &&
             row < place.Row + place.Height;
    });
  });
}

// The bytes of each frame of the dice: what went out between the pause
// before a frame's pause and the frame's own.
std::vector<size_t> FrameBytes(const std::vector<PausesNoted::Pause>& pauses) {
  std::vector<size_t> frames;
  size_t from = 0;
  for (const PausesNoted::Pause& pause : pauses) {
    if (pause.Ms == kFrameMs) frames.push_back(pause.SentBefore - from);
    from = pause.SentBefore;
  }
  return frames;
}

// How long after the end of its pause the last frame to be complete on the
// caller's screen at 2400 bps becomes so: each pause's bytes go out on the
// line when it begins, after what the line still carries.
double MostLateFrameMs(const std::vector<PausesNoted::Pause>& pauses) {
  constexpr double kMsPerByte = 1000.0 * kLineBitsPerByte / 2400;
  double now = 0;
  double lineFree = 0;
  double late = 0;
  size_t from = 0;
  for (const PausesNoted::Pause& pause : pauses) {
    lineFree = std::max(lineFree, now) + static_cast<double>(pause.SentBefore - from) * kMsPerByte;
    if (pause.Ms == kFrameMs) late = std::max(late, lineFree - (now + pause.Ms));
    now += pause.Ms;
    from = pause.SentBefore;
  }
  return late;
}

// The frames' bytes: all of them and the time they take on the line at
// 2400 bps, the mean and the largest, and how many take longer than their
// pause (a pause of 100 ms carries 24 bytes).
void ReportFrames(benchmark::State& state, const std::vector<size_t>& frames) {
  constexpr int kBytesPerSecond = 2400 / kLineBitsPerByte;
  const size_t budget = kBytesPerSecond * kFrameMs / 1000;
  size_t total = 0;
  size_t largest = 0;
  size_t over = 0;
  for (size_t frame : frames) {
    total += frame;
    largest = std::max(largest, frame);
    over += frame > budget ? 1 : 0;
  }
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["frames_bytes"] = static_cast<double>(total);
  state.counters["frames_line_ms_2400"] = static_cast<double>(total) * 1000.0 / kBytesPerSecond;
  state.counters["frames_pause_ms"] = static_cast<double>(frames.size() * kFrameMs);
  state.counters["frame_mean"] = static_cast<double>(total) / static_cast<double>(std::max<size_t>(frames.size(), 1));
  state.counters["frame_max"] = static_cast<double>(largest);
  state.counters["frame_budget_2400"] = static_cast<double>(budget);
  state.counters["frames_over_budget"] = static_cast<double>(over);
}

// Stop dice 1 and 2, one roll settling on 3 4 5 6 6 for 2,400, then Stop,
// on a fresh board as the play loop draws it. Each die shows four faces of
// the generator, seeded the same every time, before its last one. Besides
// the bytes and flushes: the bytes that paint the final content of the
// places the round draws on (places_bytes) and the round's bytes as a
// multiple of them (times_places); the bytes that paint only the cells
// that look different after the round (changed_cells_bytes, a far smaller
// figure: most of a die looks the same before and after) and the multiple
// of those (times_changed); and the frames of the dice, with how late
// after its pause the latest of them is complete at 2400 bps
// (frame_most_late_ms_2400).
void BM_RoundToStop(benchmark::State& state) {
  PausesNoted& host = CallerOnLine();
  ScreenCells before;
  MeasureLine(
      state,
      [&](door::SimHost& sim) {
        // Each round starts as a minute of the clock begins, so the caller
        // bar's clock and minutes left turn in none of them: every round
        // sends the same.
        sim.AdvanceMs(60000 - sim.MonotonicMs() % 60000);
        DrawBoard();
        DrawInfoBox();
        before = BoardCells(host.Screen());
        host.Pauses.clear();
        SeedDice(1994);
        ChosenDice().Force("0000000012");  // the stop dice; a 0 lets the generator roll
        ChosenDice().Force("0000300004000050000600006");
        PressLater(host, "S");
        Round = RoundState{};  // as BeginRound leaves it
        records::PlayerRecord& player = records::Players.CurrentPlayer;
        player.RoundsPlayed = 1;
        player.TodayScore = records::Real6{};  // the same figures every time
        player.TotalScore = records::Real6{};
      },
      PlayRound);
  const ScreenCells after = BoardCells(host.Screen());
  const size_t changed = ChangedCellsBytes(before, after);
  const size_t places = PlacesBytes(after);
  state.counters["changed_cells_bytes"] = static_cast<double>(changed);
  state.counters["times_changed"] = state.counters["bytes"] / static_cast<double>(std::max<size_t>(changed, 1));
  state.counters["places_bytes"] = static_cast<double>(places);
  state.counters["times_places"] = state.counters["bytes"] / static_cast<double>(std::max<size_t>(places, 1));
  ReportFrames(state, FrameBytes(host.Pauses));
  state.counters["frame_most_late_ms_2400"] = MostLateFrameMs(host.Pauses);
}
BENCHMARK(BM_RoundToStop);

}  // namespace
}  // namespace game
