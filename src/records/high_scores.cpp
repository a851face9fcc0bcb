#include "records/high_scores.h"

#include <array>
#include <cerrno>
#include <span>

#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/player_file.h"

namespace records {

HighScoreState TopTen;

namespace {

using TableBytes = std::array<uint8_t, kHighScoreTableSize>;
constexpr int kPlaces = 10;
constexpr size_t kTotalScoreOffset = 35;

// One place while the table is built: a player of the file, or an empty
// place (index -1), which scores 0.
struct Place {
  double Score = 0;
  int32_t Index = -1;
};

double TotalScoreAt(std::span<const uint8_t> file, int32_t index) {
  Real6 score;
  score.Decode(file.subspan(static_cast<size_t>(index) * kPlayerRecordSize + kTotalScoreOffset).first<6>());
  return score.Value();
}

// Puts a player into the first place whose score is not above theirs,
// moving that place and the ones below it down; the last place drops out.
// A tie therefore goes above the score already there, and players of 0 go
// ahead of the empty places.
void Enter(std::array<Place, kPlaces>& places, double score, int32_t index) {
  if (places[kPlaces - 1].Score > score) return;
  int k = 0;
  while (places[k].Score > score) ++k;
  for (int j = kPlaces - 1; j > k; --j) places[j] = places[j - 1];
  places[k] = {score, index};
}

// Every player of the file, in file order, into an empty table.
HighScoreTable TableOf(std::span<const uint8_t> file) {
  std::array<Place, kPlaces> places{};
  const auto count = static_cast<int32_t>(file.size() / kPlayerRecordSize);
  for (int32_t index = 0; index < count; ++index) Enter(places, TotalScoreAt(file, index), index);
  InitHighScores();
  HighScoreTable table = TopTen.HighScores;
  for (int k = 0; k < kPlaces && places[k].Index >= 0; ++k) {
    const PlayerRecord player = PlayerAt(file, places[k].Index);
    table.Names[k].Assign(player.Name.Text());
    table.Scores[k] = player.TotalScore;
  }
  return table;
}

// The flag is lowered however the rebuild ends.
struct RebuildingFlag {
  RebuildingFlag() { TopTen.RebuildingHighScores = true; }
  ~RebuildingFlag() { TopTen.RebuildingHighScores = false; }
};

LockPolicy WritePolicy() {
  LockPolicy policy;
  if (TopTen.RebuildingHighScores) {
    policy.Wait = false;
  } else {
    policy.WaitMessagePath = "data\\HighScor.Dat";
  }
  return policy;
}

// A file that is there but cannot be opened is a run-time error, not a
// missing table: a rebuild would hide the failure.
bool HoldsATable() {
  RecordFile file(kHighScoreFile, kHighScoreTableSize);
  errno = 0;
  if (!file.TryOpen()) {
    if (errno == ENOENT) return false;
    FileError(errno != 0 ? errno : EIO, "open " + file.Path());
  }
  const bool whole = file.RecordCount() >= 1;
  file.Close();
  return whole;
}

}  // namespace

void ResetHighScores() { TopTen = HighScoreState{}; }

// A file that is missing or holds no whole table (a torn copy) is made
// again from the players, as it stood.
void LoadHighScores() {
  if (!HoldsATable()) {
    RebuildHighScores();
    return;
  }
  ReadHighScores(1, TopTen.HighScores);
}

// A table the door creates has zero bytes after its texts.
void InitHighScores() {
  TopTen.HighScores = HighScoreTable{};
  for (int k = 0; k < kPlaces; ++k) TopTen.HighScores.Names[k].Assign(kNoOne);
}

void ReadHighScores(int32_t position, HighScoreTable& table) {
  RecordFile file(kHighScoreFile, kHighScoreTableSize);
  errno = 0;
  if (!file.TryOpen()) FileError(errno != 0 ? errno : ENOENT, kHighScoreFile);
  TableBytes bytes;
  file.Read(position - 1, bytes);
  file.Close();
  Decode(bytes, table);
}

// The file is replaced whole, so a node killed while writing it leaves the
// old table or the new one.
void WriteHighScores(const HighScoreTable& table) {
  TableBytes bytes;
  Encode(table, bytes);
  GuardedWrite(WritePolicy(), [&bytes] { ReplaceFile(kHighScoreFile, bytes); });
}

// The table comes out exactly as placing the players one by one with a
// write after each would leave it; it is built from one read of the player
// file, under the lock so that no node writes meanwhile, and written once.
void RebuildHighScores() {
  RebuildingFlag rebuilding;
  LockScope hold(WritePolicy());
  std::span<const uint8_t> file = HeldPlayerFile();
  Players.PlayerCount = static_cast<int32_t>(file.size() / kPlayerRecordSize);
  TopTen.HighScores = TableOf(file);
  WriteHighScores(TopTen.HighScores);
}

}  // namespace records
