// The lock that nodes sharing one data directory take around each record
// write: the file "data/busy.$$$", created in one step that fails when it
// exists, and removed when the write is done. Only its presence matters, so
// copies of the game that merely test for it stay compatible.
#pragma once

#include <functional>

namespace records {

inline constexpr const char* kBusyFile = "data/busy.$$$";
inline constexpr int kBusyWaitMs = 5000;

// The lock file is there right now.
bool CheckBusy();
// Creates the lock file with "BUSY BUSY BUSY" CR LF; false when it already
// exists (another node holds it). Any other failure is a run-time error.
bool SetBusy();
// Removes the lock file when it is there; a failure to remove it is a
// run-time error.
void ClearBusy();

// How one writer behaves when it finds the lock.
struct LockPolicy {
  const char* WaitMessagePath = nullptr;  // "Waiting to access <path>" in red; none when null
  bool Wait = true;                       // false: take the lock over at once
};

// Runs the work under the lock: when the lock is found, the message is shown
// once and the writer waits up to 5 seconds for it to go (checking on the
// host clock), then takes over a lock still there as left behind. The work
// runs with the lock file held and it is removed afterwards, also when the
// work ends the program.
void GuardedWrite(const LockPolicy& policy, const std::function<void()>& work);

}  // namespace records
