// The player file: one record for every caller since the last monthly
// rollover. The caller's record is found by name, or added, at the start of
// a visit and written back after every change: the change, not the record,
// so that what other nodes wrote into it meanwhile (the same caller playing
// on two nodes, the daily bonus) is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "records/record_layouts.h"

namespace records {

// Record positions are 16-bit where they count: the file holds no more.
inline constexpr int32_t kMaxPlayers = 32767;

struct PlayerFileState {
  PlayerRecord CurrentPlayer;  // the caller's record for the whole visit
  PlayerRecord ScratchPlayer;  // the rebuild of the top ten reads into this
  int32_t PlayerCount = 0;     // whole records when last counted
  // The caller's record as this visit last read or wrote it: what the visit
  // changed since is CurrentPlayer's difference from it.
  PlayerRecord StoredPlayer;
  bool CallerRecorded = false;  // false until found or added, and when the file was full
  int16_t MinutesGiven = 0;     // the minutes of play this visit started with
};

extern PlayerFileState Players;

void ResetPlayerFile();

// PlayerCount := the whole records in the file, 0 when there is none.
void CountPlayers();
// Reads record `position` (counting from 1) into the buffer.
void ReadPlayer(int32_t position, PlayerRecord& record);
// CurrentPlayer := a new player at this index with the caller's name; the
// bytes after its texts are zero.
void InitPlayer(int32_t recordIndex);
// The caller's record: this visit's changes since it was last read or
// written (points banked, rounds played and allowed, minutes) are applied,
// under the lock, to the record as stored, which is checked to be still the
// caller's (after a monthly rollover on another node it is found or added
// again by name); CurrentPlayer then holds what is stored. Any other record
// is written as it is at its RecordIndex.
void WritePlayer(const PlayerRecord& record);
// The caller's record as stored, with this visit's changes applied and then
// `change`, under the lock; CurrentPlayer then holds it. For a change that
// depends on what is stored (the first visit of a day).
void UpdateCaller(const std::function<void(PlayerRecord&)>& change);
// The minutes the caller has left: the minutes this visit used (and the
// sysop gave or took) go into the record, which is written.
void StoreMinutesLeft(int16_t minutesLeft);
// CurrentPlayer := the caller's record, appended when the caller is new.
// False when the caller is new and the file holds all the players it can:
// nothing is added and CallerRecorded is false.
bool FindOrAddPlayer();

// ---- The file as held under the lock -------------------------------------

// The player file as this node read it under its current hold of the lock:
// whole records only, read once in large reads and kept up to date by this
// node's own writes until the hold ends. A torn tail (a length that is not
// a whole number of records) is first set aside in a file beside it
// (Zembrit.Dat.<offset>.torn) and cut off. A missing file holds no players.
// Only while the lock is held.
std::span<const uint8_t> HeldPlayerFile();
// The first record of the caller's name (as SameName), or of exactly this
// name; -1 when there is none.
int32_t FindCallerIn(std::span<const uint8_t> file, std::string_view caller);
int32_t FindExactNameIn(std::span<const uint8_t> file, std::string_view name);
// Record `index` of the held file; its RecordIndex is where it was read.
PlayerRecord PlayerAt(std::span<const uint8_t> file, int32_t index);
// Writes a record at its RecordIndex, at most one past the last, while this
// node holds the lock; the held file follows.
void StorePlayer(const PlayerRecord& record);
// The held file is gone (the monthly rollover removed it).
void ForgetHeldPlayerFile();

// Names match on their first 30 characters, letters in either case.
bool SameName(std::string_view stored, std::string_view caller);

}  // namespace records
