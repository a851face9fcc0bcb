// The lock that nodes sharing one data directory take around each record
// write, and around the few read-change-write sequences that must see no
// other node's write in between: the file "data/busy.$$$", created in one
// step that fails when it exists, and removed when the work is done.
//
// Copies of the game that merely test for the file stay compatible: its
// first line is "BUSY BUSY BUSY". The second names the holder (node and
// process), and the holder keeps a system lock on the open file, which the
// system lets go of when the holder ends however it ends. So a waiting node
// tells a live holder's lock from one left behind, and takes over only the
// latter: one whose holder is gone, or one older than any guarded operation
// can take.
#pragma once

#include <cstdint>
#include <functional>

namespace records {

inline constexpr const char* kBusyFile = "data/busy.$$$";
inline constexpr int kBusyWaitMs = 5000;
// No guarded operation holds the lock this long; a lock older than this is
// left behind, even when its holder still runs (stopped, or hung).
inline constexpr int kBusyStaleSeconds = 60;

// The lock file is there right now.
bool CheckBusy();
// Takes the lock for this node: creates the lock file, holds it and writes
// the two lines; false when the file already exists (another node holds
// it). Any other failure is a run-time error.
bool SetBusy();
// Lets go of the lock this node holds: the file is removed and closed. A
// failure to remove or close it is a run-time error. Holding no lock, it
// does nothing.
void ClearBusy();
// Removes a lock file that was left behind (see above); true when it did.
// A lock that is not there, or that a live node holds, is left alone.
bool ClearStaleBusy();

// How one writer behaves when it finds the lock.
struct LockPolicy {
  const char* WaitMessagePath = nullptr;  // "Waiting to access <path>" in red; none when null
  bool Wait = true;                       // false: a lock left behind is taken over at once
};

// Runs the work under the lock: when the lock is found, the message is shown
// once and the writer waits for it to go, checking on the host clock; after
// 5 seconds a lock left behind is taken over. The work runs with the lock
// held and it is let go afterwards, also when the work ends the program.
// Work that this node runs while it already holds the lock runs at once.
void GuardedWrite(const LockPolicy& policy, const std::function<void()>& work);

// Holds the lock for as long as it lives, as GuardedWrite holds it for its
// work; guarded writes inside it run at once.
class LockScope {
 public:
  explicit LockScope(const LockPolicy& policy);
  ~LockScope() noexcept(false);
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;
};

// Which hold of the lock this node is in: a number new at every taking of
// the lock, 0 while this node holds none. What a node read under one hold
// stays true until that hold ends.
uint64_t LockHold();

// A lock file this node created and then failed to remove: removed now when
// it is still this node's own. The program's end calls it.
void RemoveLeftLock();

}  // namespace records
