#include "door/status_line.h"

#include <gtest/gtest.h>

#include "door/door_session.h"
#include "support/door_fixture.h"

namespace door {
namespace {

class StatusLineTest : public DoorTest {
 protected:
  void StartAt(int h, int m, int s) {
    host.SetClock({1994, 9, 30, h, m, s, 0});
    StartTheClock();
  }
};

TEST_F(StatusLineTest, MinutesOnCountsWholeMinutesAcrossMidnight) {
  StartAt(23, 58, 10);
  host.AdvanceMs((4 * 60 + 58) * 1000);  // 00:03:08
  EXPECT_EQ(host.Now().Day, 1);
  host.AdvanceMs(1000);  // 00:03:09
  EXPECT_EQ(MinutesOn(), 4);
  host.AdvanceMs(1000);  // 00:03:10
  EXPECT_EQ(MinutesOn(), 5);
}

TEST_F(StatusLineTest, MinutesLeftReachesZeroOnTheMinute) {
  StartAt(10, 0, 0);
  DoorSession.TimeLimit = 60;
  host.AdvanceMs((59 * 60 + 59) * 1000);
  EXPECT_EQ(MinutesLeft(), 1);
  host.AdvanceMs(1000);
  EXPECT_EQ(MinutesLeft(), 0);
}

TEST_F(StatusLineTest, CallerDetails) {
  StartAt(10, 0, 0);
  DoorSession.UserName = "Ralph Example";
  DoorSession.StatusTitle = "Zembrit  v1.1";
  DoorSession.SecurityLevel = 55;
  DoorSession.BaudRate = 2400;
  DoorSession.TimeLimit = 45;
  host.AdvanceMs(125 * 1000);
  DrawStatusLine(true);
  //                 1         2         3         4         5         6         7
  //        1234567890123456789012345678901234567890123456789012345678901234567890123456789
  EXPECT_EQ(Row(24), " Ralph Example                   Zembrit  v1.1                   Time On  :   2");
  EXPECT_EQ(Row(25), " Security Level: 55             [HOME] For Help    (2400)        Time Left : 43");
  EXPECT_EQ(host.Screen().At(1, 24).Attr, 0x70);
  EXPECT_EQ(host.Screen().At(80, 25).Attr, 0x70);

  DoorSession.BaudRate = 0;
  DrawStatusLine(true);
  EXPECT_EQ(Row(25).substr(51, 7), "(LOCAL)");  // centred about column 55
}

TEST_F(StatusLineTest, HelpRowsAndBackOnAClearedLine) {
  DoorSession.UserName = "A very long caller name indeed";
  DrawStatusLine(true);
  StatusLine.StatusHelpMode = true;
  DrawStatusLine(true);
  EXPECT_EQ(Row(24), " [F6] Take 5 Minutes         [ALT]+[D] Drop To DOS              [F9] Quit Door");
  EXPECT_EQ(Row(25), " [F7] Give 5 Minutes         [F10] Chat Mode");
  StatusLine.StatusHelpMode = false;
  DrawStatusLine(true);
  EXPECT_EQ(Row(24).substr(0, 32), " A very long caller name indeed ");
  EXPECT_EQ(Row(24).find("Quit"), std::string::npos);
}

TEST_F(StatusLineTest, FiguresThatDoNotFitAreCutAtTheEdge) {
  DoorSession.TimeLimit = -1000;
  DrawStatusLine(true);
  EXPECT_EQ(Row(25).substr(65), "Time Left :-100");  // never wraps or scrolls the two rows
  EXPECT_EQ(Row(24).substr(65), "Time On  :   0");
}

TEST_F(StatusLineTest, CursorAndColourComeBack) {
  TextScreen& s = host.Screen();
  s.GotoXY(17, 9);
  s.SetAttr(0x1E);
  DrawStatusLine(true);
  EXPECT_EQ(s.CursorX(), 17);
  EXPECT_EQ(s.CursorY(), 9);
  EXPECT_EQ(s.Attr(), 0x1E);
  EXPECT_EQ(s.Window().Bottom, 23);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(Row(9), "");  // nothing of the status line lands in the main window
}

TEST_F(StatusLineTest, FirstStatusLineHasNoTitle) {
  DoorSession.UserName = "Pat";
  DrawStatusLine(true);
  EXPECT_EQ(Row(24).substr(0, 5), " Pat ");
  EXPECT_EQ(Row(24).find("Zembrit"), std::string::npos);
}

}  // namespace
}  // namespace door
