// The player file: one record for every caller since the last monthly
// rollover. The caller's record is found by name, or added, at the start of
// a visit and written back in place after every change.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "records/record_layouts.h"

namespace records {

class RecordFile;

struct PlayerFileState {
  PlayerRecord CurrentPlayer;  // the caller's record for the whole visit
  PlayerRecord ScratchPlayer;  // the rebuild of the top ten reads into this
  int32_t PlayerCount = 0;     // whole records when last counted
};

extern PlayerFileState Players;

void ResetPlayerFile();

// PlayerCount := the whole records in the file, 0 when it cannot be opened.
void CountPlayers();
// Reads record `position` (counting from 1) into the buffer.
void ReadPlayer(int32_t position, PlayerRecord& record);
// CurrentPlayer := a new player at this index with the caller's name.
void InitPlayer(int32_t recordIndex);
// Writes the record back at the position it was read from, under the lock.
void WritePlayer(const PlayerRecord& record);
// CurrentPlayer := the caller's record, appended when the caller is new.
void FindOrAddPlayer();

// Reads records first..count-1 (counting from 0) of the open player file
// in file order, a block at a time, each into `record` with its RecordIndex
// set to where it was read, until `stop` returns true. Gives the index of
// the record it stopped at, or count. The rebuild of the top ten and the
// search read the whole file this way, through one open.
int32_t ScanPlayers(RecordFile& file, int32_t first, int32_t count, PlayerRecord& record,
                    const std::function<bool()>& stop);

// The whole player file through one open, as ScanPlayers reads it; a file
// that cannot be opened has no players. PlayerCount := the records counted.
// True when `stop` stopped the scan.
bool ScanPlayerFile(PlayerRecord& record, const std::function<bool()>& stop);

// Names match on their first 30 characters, letters in either case.
bool SameName(std::string_view stored, std::string_view caller);

}  // namespace records
