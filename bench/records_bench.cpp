// What the player file costs on a board with many players: finding a new
// caller (the whole file searched, then an append), rebuilding the top ten
// and the day change's search for yesterday's high scorer, on files of
// 1,000, 10,000 and 32,767 players. Each runs beside a reference that works
// record by record as the game first did (the file opened and closed for
// every record read, the table written after every player), and the ratio
// of the two is printed at the end.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/host/sim_host.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/high_scores.h"
#include "records/player_file.h"
#include "records/record_layouts.h"
#include "util/text_format.h"

namespace records {
namespace {

namespace fs = std::filesystem;

std::string PlayerName(int32_t n) { return "Player Number " + std::to_string(n); }

// A data directory with a player file of `players` records, made once for
// each size and entered; the run leaves it in the temporary directory's
// zembrit-bench-<size>.
void EnterDataDirectory(int32_t players) {
  static door::SimHost host;
  door::UseHost(host);
  const fs::path dir = fs::temp_directory_path() / ("zembrit-bench-" + std::to_string(players));
  fs::create_directories(dir / "data");
  fs::current_path(dir);
  if (fs::exists(kPlayerFile) && fs::file_size(kPlayerFile) == players * kPlayerRecordSize) return;

  std::mt19937 random(static_cast<unsigned>(players));
  std::FILE* file = std::fopen(kPlayerFile, "wb");
  std::FILE* stats = std::fopen(kStatsFile, "wb");
  if (file == nullptr || stats == nullptr) throw std::runtime_error("cannot write the data directory " + dir.string());
  std::array<uint8_t, kPlayerRecordSize> bytes;
  for (int32_t n = 0; n < players; ++n) {
    PlayerRecord player;
    player.RecordIndex = n;
    player.Name.Assign(PlayerName(n));
    player.TotalScore = Real6::FromValue(100.0 * (random() % 500));  // many ties
    player.MinutesToday = 30;
    player.LastPlayed.Assign("09/30/94");
    Encode(player, bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
  }
  std::fclose(file);
  std::array<uint8_t, kDailyStatsSize> statsBytes{};
  std::fwrite(statsBytes.data(), 1, statsBytes.size(), stats);
  std::fclose(stats);
}

// ---- the references, as first described ----

void ReferenceFindOrAddPlayer() {
  CountPlayers();
  const std::string caller = util::UpperCase(door::DoorSession.UserName);
  for (int32_t n = 1; n <= Players.PlayerCount; ++n) {
    ReadPlayer(n, Players.CurrentPlayer);
    if (util::UpperCase(Players.CurrentPlayer.Name.Text()) == caller) return;
  }
  InitPlayer(Players.PlayerCount);
  WritePlayer(Players.CurrentPlayer);
  CountPlayers();
}

void ReferenceRebuildHighScores() {
  RemoveFile(kHighScoreFile);
  TopTen.RebuildingHighScores = true;
  LoadHighScores();
  CountPlayers();
  HighScoreTable& table = TopTen.HighScores;
  for (int32_t n = 1; n <= Players.PlayerCount; ++n) {
    ReadPlayer(n, Players.ScratchPlayer);
    const double s = Players.ScratchPlayer.TotalScore.Value();
    for (int k = 0; k < 10; ++k) {
      if (table.Scores[k].Value() <= s) {
        for (int j = 9; j > k; --j) {
          table.Names[j].Assign(table.Names[j - 1].Text());
          table.Scores[j] = table.Scores[j - 1];
        }
        table.Names[k].Assign(Players.ScratchPlayer.Name.Text());
        table.Scores[k] = Players.ScratchPlayer.TotalScore;
        break;
      }
    }
    WriteHighScores(table);
  }
  TopTen.RebuildingHighScores = false;
}

void ReferenceDayChange() {
  CountPlayers();
  for (int32_t n = 1; n <= Players.PlayerCount; ++n) {
    ReadPlayer(n, Players.CurrentPlayer);
    if (Players.CurrentPlayer.Name.Text() == Daily.Stats.TodayHighName.Text()) {
      Players.CurrentPlayer.TotalScore = AddPoints(Players.CurrentPlayer.TotalScore, kDailyBonus);
      WritePlayer(Players.CurrentPlayer);
      Daily.Stats.TodayHighName.Assign("No-One");
      Daily.Stats.TodayHighScore = Real6{};
      WriteStats(Daily.Stats);
      return;
    }
  }
}

// ---- the benchmarks ----

// A caller nobody knows: the whole file is searched and the caller
// appended; the file is cut back to its size between the rounds.
void RunNewCaller(benchmark::State& state, void (*findOrAdd)()) {
  const auto players = static_cast<int32_t>(state.range(0));
  EnterDataDirectory(players);
  door::DoorSession.UserName = "A Caller Nobody Knows";
  for (auto _ : state) {
    findOrAdd();
    state.PauseTiming();
    fs::resize_file(kPlayerFile, players * kPlayerRecordSize);
    state.ResumeTiming();
  }
}
void BM_FindOrAddNewCaller(benchmark::State& state) { RunNewCaller(state, &FindOrAddPlayer); }
void BM_FindOrAddNewCallerReference(benchmark::State& state) { RunNewCaller(state, &ReferenceFindOrAddPlayer); }

void RunRebuild(benchmark::State& state, void (*rebuild)()) {
  EnterDataDirectory(static_cast<int32_t>(state.range(0)));
  ResetHighScores();
  for (auto _ : state) rebuild();
}
void BM_RebuildHighScores(benchmark::State& state) { RunRebuild(state, &RebuildHighScores); }
void BM_RebuildHighScoresReference(benchmark::State& state) { RunRebuild(state, &ReferenceRebuildHighScores); }

// Yesterday's high scorer is the last player of the file, so the whole file
// is searched before the bonus is paid.
void RunDayChange(benchmark::State& state, void (*dayChange)()) {
  const auto players = static_cast<int32_t>(state.range(0));
  EnterDataDirectory(players);
  ResetDailyStats();
  for (auto _ : state) {
    Daily.Stats.LastDay.Assign("09/29/94");
    Daily.Stats.TodayHighName.Assign(PlayerName(players - 1));
    dayChange();
  }
}
void BM_DayChange(benchmark::State& state) { RunDayChange(state, &DayChange); }
void BM_DayChangeReference(benchmark::State& state) { RunDayChange(state, &ReferenceDayChange); }

#define PLAYER_FILE_SIZES Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(32767)
BENCHMARK(BM_FindOrAddNewCaller)->PLAYER_FILE_SIZES;
BENCHMARK(BM_FindOrAddNewCallerReference)->PLAYER_FILE_SIZES;
BENCHMARK(BM_RebuildHighScores)->PLAYER_FILE_SIZES;
BENCHMARK(BM_RebuildHighScoresReference)->PLAYER_FILE_SIZES;
BENCHMARK(BM_DayChange)->PLAYER_FILE_SIZES;
BENCHMARK(BM_DayChangeReference)->PLAYER_FILE_SIZES;

// The console report, then how many times faster than its reference each
// benchmark ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  void PrintRatios() const {
    std::printf("\n%-36s %12s %12s %8s\n", "", "ms", "reference", "ratio");
    for (const auto& [name, seconds] : seconds_) {
      const size_t at = name.find("Reference");
      if (at == std::string::npos) continue;
      const std::string subject = std::string(name).erase(at, 9);
      const auto found = seconds_.find(subject);
      if (found == seconds_.end() || found->second <= 0) continue;
      std::printf("%-36s %12.3f %12.3f %7.1fx\n", subject.c_str(), found->second * 1e3, seconds * 1e3,
                  seconds / found->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace records

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  records::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
