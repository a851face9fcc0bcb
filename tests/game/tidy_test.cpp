// The installation tidied at start-up, in a directory of its own per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/host/cp437.h"
#include "game/visit.h"
#include "support/door_fixture.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace game {
namespace {

namespace fs = std::filesystem;

using support::Slurp;
using support::Spit;

class TidyTest : public door::DoorTest {
 protected:
  TidyTest() {
    CallerAt(2400);
    TakeSent();
  }
  support::ScratchDir scratch_{support::Enter::Yes};
};

TEST_F(TidyTest, FirstStartMakesTheDataDirectoryAndShowsNothing) {
  TidyInstallation();
  EXPECT_TRUE(fs::is_directory("data"));
  EXPECT_FALSE(fs::exists("wwiv"));
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(TidyTest, ConverterIsMovedIntoANewDirectoryAndASecondStartDoesNothing) {
  const std::string program(10000, 'Z');
  Spit("wwiv2gap.exe", program);
  TidyInstallation();
  EXPECT_TRUE(fs::is_directory("wwiv"));
  EXPECT_EQ(Slurp("wwiv/wwiv2gap.exe"), program);
  EXPECT_FALSE(fs::exists("wwiv2gap.exe"));
  EXPECT_NE(door::Cp437ToUtf8(Row(4)).find("From : wwiv2gap.exe"), std::string::npos) << Row(4);
  EXPECT_NE(door::Cp437ToUtf8(Row(5)).find("To   : wwiv/wwiv2gap.exe"), std::string::npos) << Row(5);
  TakeSent();

  TidyInstallation();
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Slurp("wwiv/wwiv2gap.exe"), program);
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(".")) entries += entry.is_directory() ? 1 : 10;
  EXPECT_EQ(entries, 2u) << "only data/ and wwiv/";
}

TEST_F(TidyTest, AllThreeFilesMoveInTheirOrder) {
  Spit("wwiv2gap.exe", "exe");
  Spit("wwiv2gap.doc", "doc");
  Spit("wwiv.txt", "txt");
  fs::create_directory("data");
  TidyInstallation();
  EXPECT_EQ(Slurp("wwiv/wwiv2gap.exe"), "exe");
  EXPECT_EQ(Slurp("wwiv/wwiv2gap.doc"), "doc");
  EXPECT_EQ(Slurp("wwiv/wwiv.txt"), "txt");
  for (const char* moved : {"wwiv2gap.exe", "wwiv2gap.doc", "wwiv.txt"}) EXPECT_FALSE(fs::exists(moved));
  std::string sent = TakeSent();
  size_t exe = sent.find("wwiv/wwiv2gap.exe");
  size_t doc = sent.find("wwiv/wwiv2gap.doc");
  size_t txt = sent.find("wwiv/wwiv.txt");
  ASSERT_NE(exe, std::string::npos);
  ASSERT_NE(doc, std::string::npos);
  ASSERT_NE(txt, std::string::npos);
  EXPECT_LT(exe, doc);
  EXPECT_LT(doc, txt);
}

TEST_F(TidyTest, AnOlderCopyInTheDirectoryIsReplaced) {
  fs::create_directory("wwiv");
  Spit("wwiv/wwiv.txt", "an older and longer text");
  Spit("wwiv.txt", "new");
  TidyInstallation();
  EXPECT_EQ(Slurp("wwiv/wwiv.txt"), "new");
  EXPECT_FALSE(fs::exists("wwiv.txt"));
}

TEST_F(TidyTest, ACopyCutShortKeepsTheOriginal) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  fs::create_directory("wwiv");
  fs::create_symlink("/dev/full", "wwiv/wwiv2gap.doc");
  Spit("wwiv2gap.doc", std::string(5000, 'd'));
  Spit("wwiv.txt", "txt");
  TidyInstallation();
  EXPECT_EQ(Slurp("wwiv2gap.doc"), std::string(5000, 'd'));
  // The next file is still moved.
  EXPECT_EQ(Slurp("wwiv/wwiv.txt"), "txt");
  EXPECT_FALSE(fs::exists("wwiv.txt"));
}

TEST_F(TidyTest, DirectoriesThatCannotBeMadeAreLeftAlone) {
  Spit("data", "a file where the directory should be");
  TidyInstallation();
  EXPECT_TRUE(fs::is_regular_file("data"));
}

}  // namespace
}  // namespace game
