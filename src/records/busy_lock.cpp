#include "records/busy_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "door/host/host.h"
#include "records/data_files.h"
#include "util/console.h"

namespace records {

namespace {

constexpr std::string_view kBusyText = "BUSY BUSY BUSY\r\n";
constexpr int kBusyPollMs = 50;
constexpr int kWriteIncomplete = 101;

int LastError() { return errno != 0 ? errno : EIO; }

void ShowWaitMessage(const char* path) {
  util::NewLine();
  util::ColorRed();
  util::SayLn(std::string("Waiting to access ") + path);
}

// Waits up to the busy wait for the lock to go; true when it is still there.
bool StillBusyAfterWait() {
  door::Host& host = door::TheHost();
  const uint64_t start = host.MonotonicMs();
  while (CheckBusy()) {
    if (host.MonotonicMs() - start >= kBusyWaitMs) return true;
    host.Delay(kBusyPollMs);
  }
  return false;
}

// Creates the lock, waiting for another node's lock first and taking over
// one that outlives the wait as left behind.
void TakeLock(const LockPolicy& policy) {
  bool shown = false;
  while (!SetBusy()) {
    if (!shown && policy.WaitMessagePath != nullptr) ShowWaitMessage(policy.WaitMessagePath);
    shown = true;
    if (!policy.Wait || StillBusyAfterWait()) ClearBusy();
  }
}

}  // namespace

bool CheckBusy() { return FileExists(kBusyFile); }

bool SetBusy() {
  errno = 0;
  std::FILE* file = std::fopen(OnDisk(kBusyFile).c_str(), "wbx");
  if (file == nullptr) {
    if (errno == EEXIST) return false;
    FileError(LastError(), std::string("create ") + kBusyFile);
  }
  const bool written = std::fwrite(kBusyText.data(), 1, kBusyText.size(), file) == kBusyText.size();
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int code = written ? LastError() : kWriteIncomplete;
    std::remove(OnDisk(kBusyFile).c_str());  // a lock this node could not finish is not left for the others
    FileError(code, std::string(written ? "close " : "write ") + kBusyFile);
  }
  return true;
}

void ClearBusy() {
  errno = 0;
  if (std::remove(OnDisk(kBusyFile).c_str()) == 0 || errno == ENOENT) return;  // gone already is fine
  FileError(LastError(), std::string("remove ") + kBusyFile);
}

void GuardedWrite(const LockPolicy& policy, const std::function<void()>& work) {
  TakeLock(policy);
  try {
    work();
  } catch (...) {
    ClearBusy();
    throw;
  }
  ClearBusy();
}

}  // namespace records
