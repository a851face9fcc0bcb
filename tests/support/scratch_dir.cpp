#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

namespace {

// "zembrit-<suite>-<test>-<process>-<count>": the process and the count keep
// apart the same test run from two builds at once and two directories of
// one test.
fs::path UniquePath() {
  static std::atomic<int> count{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "zembrit-";
  if (info != nullptr) name += std::string(info->test_suite_name()) + "-" + info->name() + "-";
  name += std::to_string(getpid()) + "-" + std::to_string(count++);
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests' names
  return fs::temp_directory_path() / name;
}

}  // namespace

ScratchDir::ScratchDir(Enter enter) : path_(UniquePath()) {
  fs::remove_all(path_);
  fs::create_directories(path_);
  if (enter == Enter::Yes) {
    home_ = fs::current_path();
    fs::current_path(path_);
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!home_.empty()) fs::current_path(home_, ignored);
  // A test may have taken its own permissions away to see a read fail.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

}  // namespace support
