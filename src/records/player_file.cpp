#include "records/player_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <string>

#include "door/door_session.h"
#include "records/busy_lock.h"
#include "records/data_files.h"
#include "util/text_format.h"

namespace records {

PlayerFileState Players;

namespace {

using PlayerBytes = std::array<uint8_t, kPlayerRecordSize>;

constexpr size_t kNameCapacity = CountedString<30>::kCapacity;

// The player file must be there: a file another node removed (the monthly
// rollover) ends the program rather than being recreated with gaps.
void OpenExisting(RecordFile& file) {
  errno = 0;
  if (!file.TryOpen()) FileError(errno != 0 ? errno : ENOENT, kPlayerFile);
}

// Records read at once by a scan: 10 KB.
constexpr int32_t kScanBlock = 64;

// The record at `slot` of a block read from `index` on. The record belongs
// where it was read: a stored RecordIndex that says otherwise is damaged,
// and trusting it would send the next write over another player or past
// the end of the file.
void DecodeAt(std::span<const uint8_t> block, size_t slot, int32_t index, PlayerRecord& record) {
  Decode(block.subspan(slot * kPlayerRecordSize).first<kPlayerRecordSize>(), record);
  record.RecordIndex = index;
}

void ReadAt(RecordFile& file, int32_t index, PlayerRecord& record) {
  PlayerBytes bytes;
  file.Read(index, bytes);
  DecodeAt(bytes, 0, index, record);
}

bool IsCaller(const std::string& caller) { return SameName(Players.CurrentPlayer.Name.Text(), caller); }

// Reads records first..count-1 into CurrentPlayer until the caller's own
// turns up; true when it did. CurrentPlayer is left holding the last record
// read either way, as a new record starts from it.
bool SearchFrom(RecordFile& file, int32_t first, int32_t count, const std::string& caller) {
  return ScanPlayers(file, first, count, Players.CurrentPlayer, [&] { return IsCaller(caller); }) < count;
}

// The first pass, without the lock: every record is read once, through one
// open. The first record is read before any test, so an existing file with
// no whole record ends the program as a read past its end.
bool SearchExisting(RecordFile& file, int32_t count, const std::string& caller) {
  ReadAt(file, 0, Players.CurrentPlayer);
  return IsCaller(caller) || SearchFrom(file, 1, count, caller);
}

// Under the lock: records another node appended since the first pass are
// searched too, and a new record goes at the count taken here, so two nodes
// adding a player at once never choose the same position.
void FindOrAppendLocked(const std::string& caller, int32_t searched) {
  RecordFile file(kPlayerFile, kPlayerRecordSize);
  file.OpenOrCreate();
  int32_t count = file.RecordCount();
  int32_t first = count >= searched ? searched : 0;  // fewer: the file was replaced meanwhile
  if (SearchFrom(file, first, count, caller)) {
    Players.PlayerCount = count;
    file.Close();
    return;
  }
  InitPlayer(count);
  PlayerBytes bytes;
  Encode(Players.CurrentPlayer, bytes);
  file.Write(count, bytes);
  Players.PlayerCount = file.RecordCount();
  file.Close();
}

// True when the caller's record is found; `searched` is how many records
// were. A missing file is left for the locked part to create, so a node
// finding a file with no whole record while the lock is held is looking at
// one being created and waits its turn; without the lock such a file is
// damaged and the first read ends the program.
bool SearchWithoutLock(const std::string& caller, int32_t& searched) {
  RecordFile file(kPlayerFile, kPlayerRecordSize);
  if (!file.TryOpen()) return false;
  searched = file.RecordCount();
  if (searched == 0 && CheckBusy()) return false;
  const bool found = SearchExisting(file, searched, caller);
  file.Close();
  if (found) Players.PlayerCount = searched;
  return found;
}

}  // namespace

void ResetPlayerFile() { Players = PlayerFileState{}; }

void CountPlayers() {
  RecordFile file(kPlayerFile, kPlayerRecordSize);
  if (!file.TryOpen()) {
    Players.PlayerCount = 0;
    return;
  }
  Players.PlayerCount = file.RecordCount();
  file.Close();
}

void ReadPlayer(int32_t position, PlayerRecord& record) {
  RecordFile file(kPlayerFile, kPlayerRecordSize);
  OpenExisting(file);
  ReadAt(file, position - 1, record);
  file.Close();
}

void InitPlayer(int32_t recordIndex) {
  PlayerRecord& player = Players.CurrentPlayer;
  player.RecordIndex = recordIndex;
  player.Name.Assign(door::DoorSession.UserName);
  player.TotalScore = Real6{};
  player.TodayScore = Real6{};
  player.RoundsPlayed = 0;
  player.RoundsAllowed = 0;
  player.MinutesToday = 30;
  player.LastPlayed.Assign("Never");
}

void WritePlayer(const PlayerRecord& record) {
  PlayerBytes bytes;
  Encode(record, bytes);
  const int32_t index = record.RecordIndex;
  GuardedWrite(LockPolicy{}, [&] {
    RecordFile file(kPlayerFile, kPlayerRecordSize);
    OpenExisting(file);
    file.Write(index, bytes);
    file.Close();
  });
}

void FindOrAddPlayer() {
  const std::string caller = door::DoorSession.UserName;
  int32_t searched = 0;
  if (SearchWithoutLock(caller, searched)) return;
  GuardedWrite(LockPolicy{}, [&] { FindOrAppendLocked(caller, searched); });
}

bool ScanPlayerFile(PlayerRecord& record, const std::function<bool()>& stop) {
  RecordFile file(kPlayerFile, kPlayerRecordSize);
  if (!file.TryOpen()) {
    Players.PlayerCount = 0;
    return false;
  }
  Players.PlayerCount = file.RecordCount();
  bool stopped = ScanPlayers(file, 0, Players.PlayerCount, record, stop) < Players.PlayerCount;
  file.Close();
  return stopped;
}

int32_t ScanPlayers(RecordFile& file, int32_t first, int32_t count, PlayerRecord& record,
                    const std::function<bool()>& stop) {
  std::array<uint8_t, kScanBlock * kPlayerRecordSize> block;
  for (int64_t start = std::max(first, 0); start < count; start += kScanBlock) {
    const auto records = static_cast<size_t>(std::min<int64_t>(kScanBlock, count - start));
    file.Read(static_cast<int32_t>(start), std::span(block).first(records * kPlayerRecordSize));
    for (size_t slot = 0; slot < records; ++slot) {
      const auto index = static_cast<int32_t>(start + static_cast<int64_t>(slot));
      DecodeAt(block, slot, index, record);
      if (stop()) return index;
    }
  }
  return count;
}

bool SameName(std::string_view stored, std::string_view caller) {
  return util::UpperCase(stored.substr(0, kNameCapacity)) == util::UpperCase(caller.substr(0, kNameCapacity));
}

}  // namespace records
