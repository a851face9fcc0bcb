// The built program played as the sysop plays it from scripts/play.sh: a
// local logon in a copy of the demo installation, on a pseudo-terminal that
// stands in for the console, through one round to the farewell, and the
// files it leaves in the installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/pty_door.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using support::PtyDoor;
using support::Slurp;

// How long the door may take to draw a screen.
constexpr int kScreenMs = 10000;
// A round takes its animation time on the real clock: some ten seconds.
constexpr int kRoundMs = 30000;

TEST(PlayProcess, ALocalLogonPlaysARoundAndLeavesItsFilesInTheInstallation) {
  support::ScratchDir scratch;
  const fs::path dir = scratch.Path();
  // A copy of examples/, as scripts/play.sh makes it under build/demo.
  fs::copy(fs::path(ZEMBRIT_SOURCE_DIR) / "examples", dir, fs::copy_options::recursive);
  {
    PtyDoor door(dir, {"zembrit.cfg", "/L"});
    ASSERT_TRUE(door.WaitFor("Please enter your name: ", kScreenMs));
    door.Type("Sysop Pat\r");
    ASSERT_TRUE(door.WaitFor("v1.1", kScreenMs)) << door.ScreenText();  // the title screen
    door.Type(" ");
    ASSERT_TRUE(door.WaitFor("Play Zembrit", kScreenMs)) << door.ScreenText();
    EXPECT_NE(door.ScreenText().find("Sysop Menu"), std::string::npos);  // the sysop at the console
    door.Type("p");

    int seen = door.WaitForAny({"Zembrit or [S]top it :", "Play another round"}, kRoundMs);
    ASSERT_NE(seen, -1) << door.ScreenText();
    EXPECT_NE(door.Row(18).find("Round 1 of 10"), std::string::npos) << door.ScreenText();
    EXPECT_NE(door.Row(23).find("Sysop Pat"), std::string::npos);
    if (seen == 0) door.Type("S");  // not busted: bank it
    ASSERT_TRUE(door.WaitFor("Play another round", kRoundMs)) << door.ScreenText();
    door.Type("N");
    ASSERT_TRUE(door.WaitFor("Quit to BBS", kScreenMs)) << door.ScreenText();
    door.Type("Q");
    ASSERT_TRUE(door.WaitFor("Compiled", kScreenMs)) << door.ScreenText();
    EXPECT_NE(door.ScreenText().find("09/30/94"), std::string::npos);
    EXPECT_EQ(door.Wait(10000), 0);
  }

  // The caller's record: record 0, named as typed, one round of ten played.
  std::string players = Slurp(dir / "data" / "Zembrit.Dat");
  ASSERT_EQ(players.size(), 162u);
  EXPECT_EQ(players.substr(4, 10), "\x09Sysop Pat");
  EXPECT_EQ(players.substr(47, 4), std::string("\x01\x00\x0a\x00", 4));
  EXPECT_EQ(Slurp(dir / "data" / "Stats.Dat").size(), 391u);
  EXPECT_EQ(Slurp(dir / "data" / "HighScor.Dat").size(), 470u);
  EXPECT_EQ(Slurp(dir / "data" / "HallFame.Dat").size(), 548u);
  EXPECT_FALSE(fs::exists(dir / "data" / "busy.$$$"));
  std::string bulletin = Slurp(dir / "ZMB_TOP.ANS");
  EXPECT_NE(bulletin.find("Zembrit!  Top Te"), std::string::npos);
  EXPECT_TRUE(bulletin.ends_with("\x1b[0m\x1b[255D\r\n"));
  // The demo in the source tree is left as it was.
  EXPECT_FALSE(fs::exists(fs::path(ZEMBRIT_SOURCE_DIR) / "examples" / "data"));
  EXPECT_FALSE(fs::exists(fs::path(ZEMBRIT_SOURCE_DIR) / "examples" / "ZMB_TOP.ANS"));
}

}  // namespace
