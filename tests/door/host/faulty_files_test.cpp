// The test double of the file seam: the chosen call fails with EIO and does
// nothing, every other call reaches the files, and the double tells which
// call failed.
#include "support/faulty_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using Mode = door::Files::Mode;

// A call that fails; the file "old" is opened first where the call needs a
// descriptor, so the failing call is the second.
struct FailingCall {
  const char* Name;
  FileOperation Operation;
  std::function<long(door::Files&, int fd)> Call;
};

std::array<uint8_t, 3> buffer{'x', 'x', 'x'};
const std::array<uint8_t, 3> kNewBytes{'N', 'E', 'W'};
door::FileInfo info;

const FailingCall kCalls[] = {
    {"OpenToCreate", FileOperation::kOpen, [](door::Files& files, int) { return files.Open("new", Mode::kCreateNew); }},
    {"Info", FileOperation::kInfo, [](door::Files& files, int fd) { return files.Info(fd, info); }},
    {"PathInfo", FileOperation::kPathInfo, [](door::Files& files, int) { return files.PathInfo("old", info); }},
    {"Read", FileOperation::kRead, [](door::Files& files, int fd) { return files.ReadAt(fd, buffer, 0); }},
    {"Write", FileOperation::kWrite, [](door::Files& files, int fd) { return files.WriteAt(fd, kNewBytes, 0); }},
    {"Truncate", FileOperation::kTruncate, [](door::Files& files, int fd) { return files.Truncate(fd, 0); }},
    {"Sync", FileOperation::kSync, [](door::Files& files, int fd) { return files.Sync(fd); }},
    {"Close", FileOperation::kClose, [](door::Files& files, int fd) { return files.Close(fd); }},
    {"Rename", FileOperation::kRename, [](door::Files& files, int) { return files.Rename("old", "new"); }},
    {"Remove", FileOperation::kRemove, [](door::Files& files, int) { return files.Remove("old"); }},
    {"Lock", FileOperation::kLock, [](door::Files& files, int fd) { return files.LockWhole(fd, false); }},
};

class FaultyFilesTest : public ::testing::TestWithParam<FailingCall> {
 protected:
  FaultyFilesTest() { Spit("old", "old"); }
  ScratchDir scratch_{Enter::Yes};
};

TEST_P(FaultyFilesTest, TheChosenCallFailsWithoutEffect) {
  const FailingCall& call = GetParam();
  door::Files& posix = door::TheFiles();
  FaultyFiles files(2);
  const int fd = files.Open("old", Mode::kExisting);
  ASSERT_GE(fd, 0);
  buffer.fill('x');
  errno = 0;
  EXPECT_EQ(call.Call(files, fd), -1);
  EXPECT_EQ(errno, EIO);

  EXPECT_EQ(Slurp("old"), "old");
  EXPECT_FALSE(fs::exists("new"));
  EXPECT_EQ(buffer, (std::array<uint8_t, 3>{'x', 'x', 'x'}));
  ASSERT_TRUE(files.Fault());
  EXPECT_EQ(files.Fault()->Operation, call.Operation);
  EXPECT_EQ(files.Fault()->Path, call.Operation == FileOperation::kOpen ? "new" : "old");
  EXPECT_EQ(files.Calls().size(), 2u);

  // A close that failed has closed the descriptor all the same.
  if (call.Operation == FileOperation::kClose) {
    EXPECT_EQ(posix.Info(fd, info), -1);
    EXPECT_EQ(files.StillOpen(), std::vector<std::string>{});
  } else {
    EXPECT_EQ(files.StillOpen(), std::vector<std::string>{"old"});
    EXPECT_EQ(files.Close(fd), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultyFilesTest, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FaultyFilesCountTest, EveryOtherCallReachesTheFilesAndIsCounted) {
  ScratchDir scratch(Enter::Yes);
  FaultyFiles files(0);
  int before = 0;
  files.BeforeEach = [&before] { ++before; };
  const int fd = files.Open("new", Mode::kCreateNew);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files.WriteAt(fd, kNewBytes, 0), 3);
  EXPECT_EQ(files.Close(fd), 0);
  // Questions, not counted.
  EXPECT_FALSE(files.IsLink("new"));
  EXPECT_TRUE(files.MayWrite("new"));
  EXPECT_EQ(files.Rename("new", "renamed"), 0);
  EXPECT_EQ(Slurp("renamed"), "NEW");

  EXPECT_FALSE(files.Fault());
  EXPECT_EQ(before, 4);
  std::vector<std::string> described;
  for (const FileCall& call : files.Calls()) described.push_back(Describe(call));
  EXPECT_EQ(described, (std::vector<std::string>{"open new", "write new", "close new", "rename new to renamed"}));
}

}  // namespace
}  // namespace support
