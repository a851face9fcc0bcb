#include "records/high_scores.h"

#include <array>
#include <cerrno>

#include "records/busy_lock.h"
#include "records/data_files.h"
#include "records/player_file.h"

namespace records {

HighScoreState TopTen;

namespace {

using TableBytes = std::array<uint8_t, kHighScoreTableSize>;
constexpr int kPlaces = 10;

// Puts a player into the first place whose score is not above theirs,
// moving that place and the ones below it down; the last place drops out.
// A tie therefore goes above the score already there. Names are moved as
// texts, so each place keeps the bytes after its own text.
void Place(HighScoreTable& table, const CountedString<30>& name, const Real6& score) {
  const double s = score.Value();
  int k = 0;
  while (k < kPlaces && table.Scores[k].Value() > s) ++k;
  if (k == kPlaces) return;
  for (int j = kPlaces - 1; j > k; --j) {
    table.Names[j].Assign(table.Names[j - 1].Text());
    table.Scores[j] = table.Scores[j - 1];
  }
  table.Names[k].Assign(name.Text());
  table.Scores[k] = score;
}

// Every player of the file into the table, in file order, through one open.
// A player file that cannot be opened has no players.
void PlaceAllPlayers(HighScoreTable& table) {
  PlayerRecord& player = Players.ScratchPlayer;
  ScanPlayerFile(player, [&] {
    Place(table, player.Name, player.TotalScore);
    return false;
  });
}

// The flag is lowered however the rebuild ends.
struct RebuildingFlag {
  RebuildingFlag() { TopTen.RebuildingHighScores = true; }
  ~RebuildingFlag() { TopTen.RebuildingHighScores = false; }
};

}  // namespace

void ResetHighScores() { TopTen = HighScoreState{}; }

void LoadHighScores() {
  RecordFile file(kHighScoreFile, kHighScoreTableSize);
  if (!file.TryOpen()) {
    InitHighScores();
    WriteHighScores(TopTen.HighScores);  // creates the file
    return;
  }
  file.Close();
  ReadHighScores(1, TopTen.HighScores);
}

void InitHighScores() {
  for (int k = 0; k < kPlaces; ++k) {
    TopTen.HighScores.Names[k].Assign(kNoOne);
    TopTen.HighScores.Scores[k] = Real6{};
  }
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

void WriteHighScores(const HighScoreTable& table) {
  TableBytes bytes;
  Encode(table, bytes);
  LockPolicy policy;
  if (TopTen.RebuildingHighScores) {
    policy.Wait = false;
  } else {
    policy.WaitMessagePath = "data\\HighScor.Dat";
  }
  GuardedWrite(policy, [&] {
    RecordFile file(kHighScoreFile, kHighScoreTableSize);
    file.OpenOrCreate();
    file.Write(0, bytes);
    file.Close();
  });
}

// The table comes out exactly as placing the players one by one with a
// write after each would leave it; it is written once, when it is finished.
void RebuildHighScores() {
  RemoveFile(kHighScoreFile);
  RebuildingFlag rebuilding;
  LoadHighScores();
  PlaceAllPlayers(TopTen.HighScores);
  WriteHighScores(TopTen.HighScores);
}

}  // namespace records
