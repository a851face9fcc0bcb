// The file tests, in a directory of its own per test.
#include "util/file_tests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace util {
namespace {

namespace fs = std::filesystem;

using support::Spit;

class FileTests : public ::testing::Test {
 protected:
  FileTests() { fs::create_directory("dest"); }

 private:
  support::ScratchDir scratch_{support::Enter::Yes};
};

struct ExistsCase {
  std::string Name;
  bool Directory;
  bool File;
};

TEST_F(FileTests, DirectoryAndFileTests) {
  Spit("game.exe", "x");
  Spit("dest/inner.txt", "x");
  const ExistsCase cases[] = {
      {"dest", true, true},       {"dest/", true, true},           {"dest\\", true, true},
      {"./dest", true, true},     {"game.exe", false, true},       {"game.exe/", false, false},
      {"nothing", false, false},  {"DEST", false, false},  // names differ by case here
      {"GAME.EXE", false, false}, {"dest/inner.txt", false, true}, {"dest\\inner.txt", false, true},
      {"*.exe", false, true},  // a pattern that matches counts
      {"g?me.*", false, true},    {"*.doc", false, false},         {"dest/*.txt", false, true},
      {"", true, false},  // the empty directory is the current one
  };
  for (const ExistsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DirExists(c.Name), c.Directory);
    EXPECT_EQ(FileExists(c.Name), c.File);
  }
}

TEST_F(FileTests, DirExistsLooksAtTheFirst67Characters) {
  const std::string deep = std::string(66, 'd') + "/";  // 67 characters with the separator
  fs::create_directory(std::string(66, 'd'));
  EXPECT_TRUE(DirExists(deep));
  EXPECT_TRUE(DirExists(deep + "missing"));
  EXPECT_FALSE(DirExists(std::string(68, 'e')));
}

}  // namespace
}  // namespace util
