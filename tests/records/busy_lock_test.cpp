#include "records/busy_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/door_session.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "support/installation_fixture.h"

namespace records {
namespace {

namespace fs = std::filesystem;

constexpr LockPolicy kStatsPolicy{"data\\Stats.Dat", true};
constexpr const char* kStatsMessage = "Waiting to access data\\Stats.Dat";

// The lock as this node writes it: the line other copies test for, then
// who holds it.
std::string OurLock() {
  return "BUSY BUSY BUSY\r\nnode " + std::to_string(door::DoorSession.NodeNumber) + " pid " +
         std::to_string(getpid()) + "\r\n";
}

// A door on the simulated host, in a directory of its own with a "data"
// directory in it.
class BusyLockTest : public support::InstallationTest {
 protected:
  ~BusyLockTest() override { door::UseHost(host); }

  // A lock that another node left behind.
  static void PlaceStaleLock() { std::ofstream(kBusyFile, std::ios::binary) << "BUSY BUSY BUSY\r\n"; }

  static std::string LockContent() {
    std::ifstream in(kBusyFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  // The screen row holding the text, 0 when none does.
  static int RowWith(door::Host& on, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (on.Screen().RowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  // Runs a guarded write whose work notes the lock as it finds it.
  void Write(const LockPolicy& policy) {
    GuardedWrite(policy, [this] {
      ++worksRun_;
      lockDuringWork_ = LockContent();
      msWhenWorkRan_ = door::TheHost().MonotonicMs();
    });
  }

  int worksRun_ = 0;
  std::string lockDuringWork_;
  uint64_t msWhenWorkRan_ = 0;
};

TEST_F(BusyLockTest, SetBusyWritesTheLockLineAndFailsWhenTheLockIsThere) {
  EXPECT_FALSE(CheckBusy());
  door::DoorSession.NodeNumber = 3;
  ASSERT_TRUE(SetBusy());
  EXPECT_TRUE(CheckBusy());
  EXPECT_EQ(LockContent(), OurLock());
  EXPECT_EQ(LockContent().substr(0, 16), "BUSY BUSY BUSY\r\n");
  EXPECT_NE(LockContent().find("node 3 pid "), std::string::npos);

  EXPECT_FALSE(SetBusy());
  EXPECT_EQ(LockContent(), OurLock());

  ClearBusy();
  EXPECT_FALSE(CheckBusy());  // only the lock there right now counts
  ClearBusy();                // no lock is not an error
}

TEST_F(BusyLockTest, FailuresOtherThanAHeldLockEndTheProgram) {
  fs::remove_all("data");
  ASSERT_EQ(door::RunTimeErrorCode(SetBusy), ENOENT);

  fs::create_directories("data");
  ASSERT_TRUE(SetBusy());
  fs::remove(kBusyFile);
  fs::create_directories(fs::path(kBusyFile) / "inside");  // a lock that cannot be removed
  EXPECT_THROW(ClearBusy(), door::RunTimeError);
}

TEST_F(BusyLockTest, WithoutALockTheWorkRunsAtOnceUnderTheLock) {
  CallerAt(2400);
  Write(kStatsPolicy);
  EXPECT_EQ(worksRun_, 1);
  EXPECT_EQ(lockDuringWork_, OurLock());
  EXPECT_EQ(host.MonotonicMs(), 0u);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(CheckBusy());
}

TEST_F(BusyLockTest, AStaleLockShowsTheMessageInRedOnceWaitsAndIsTakenOver) {
  CallerAt(2400);
  PlaceStaleLock();
  Write(kStatsPolicy);

  EXPECT_EQ(worksRun_, 1);
  EXPECT_GE(msWhenWorkRan_, static_cast<uint64_t>(kBusyWaitMs));
  EXPECT_EQ(lockDuringWork_, OurLock());
  EXPECT_FALSE(CheckBusy());

  EXPECT_EQ(Occurrences(TakeSent(), kStatsMessage), 1);
  const int row = RowWith(host, kStatsMessage);
  ASSERT_NE(row, 0);
  EXPECT_EQ(host.Screen().At(1, row).Char, 'W');
  EXPECT_EQ(host.Screen().At(1, row).Attr, 0x04);  // red on black
}

// The simulated host of a test where the other node lets go of its lock
// after a second of waiting.
class ReleasingHost : public door::SimHost {
 public:
  void Delay(int ms) override {
    waitedSoFar_ += ms;
    if (waitedSoFar_ == 1000) std::remove(kBusyFile);
    SimHost::Delay(ms);
  }

 private:
  int waitedSoFar_ = 0;
};

TEST_F(BusyLockTest, ALockLetGoDuringTheWaitIsTakenThenAndNotRemovedEarlier) {
  ReleasingHost releasing;
  door::UseHost(releasing);
  LocalCaller();
  PlaceStaleLock();
  Write({"data\\HighScor.Dat", true});

  EXPECT_EQ(worksRun_, 1);
  EXPECT_GE(msWhenWorkRan_, 1000u);
  EXPECT_LT(msWhenWorkRan_, static_cast<uint64_t>(kBusyWaitMs));
  EXPECT_EQ(lockDuringWork_, OurLock());
  EXPECT_FALSE(CheckBusy());
  EXPECT_NE(RowWith(releasing, "Waiting to access data\\HighScor.Dat"), 0);
}

TEST_F(BusyLockTest, AWriterWithoutAMessageWaitsSilently) {
  CallerAt(2400);
  PlaceStaleLock();
  Write(LockPolicy{});
  EXPECT_EQ(worksRun_, 1);
  EXPECT_GE(msWhenWorkRan_, static_cast<uint64_t>(kBusyWaitMs));
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(RowWith(host, "Waiting"), 0);
  EXPECT_FALSE(CheckBusy());
}

TEST_F(BusyLockTest, AWriterThatDoesNotWaitTakesTheLockOverAtOnce) {
  CallerAt(2400);
  PlaceStaleLock();
  Write({nullptr, false});
  EXPECT_EQ(worksRun_, 1);
  EXPECT_EQ(msWhenWorkRan_, 0u);
  EXPECT_EQ(lockDuringWork_, OurLock());
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(CheckBusy());
}

TEST_F(BusyLockTest, ALockThatIsABrokenLinkIsTakenOverLikeAnyOther) {
  fs::create_symlink("nowhere", kBusyFile);
  Write(LockPolicy{});
  EXPECT_EQ(worksRun_, 1);
  EXPECT_GE(msWhenWorkRan_, static_cast<uint64_t>(kBusyWaitMs));
  EXPECT_FALSE(fs::exists(fs::symlink_status(kBusyFile)));
}

TEST_F(BusyLockTest, WorkThatEndsTheProgramLeavesNoLock) {
  EXPECT_THROW(GuardedWrite(kStatsPolicy, [] { throw door::RunTimeError{101, "write data/Stats.Dat"}; }),
               door::RunTimeError);
  EXPECT_FALSE(CheckBusy());
  EXPECT_THROW(GuardedWrite(LockPolicy{}, [] { throw door::ProgramExit{0}; }), door::ProgramExit);
  EXPECT_FALSE(CheckBusy());
}

}  // namespace
}  // namespace records
