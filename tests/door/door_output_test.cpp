#include "door/door_output.h"

#include <gtest/gtest.h>

#include "door/door_session.h"
#include "door/local_ansi.h"
#include "support/door_fixture.h"

namespace door {
namespace {

class DoorOutputTest : public DoorTest {};

TEST(AnsiColorCode, BuildsTheAbsoluteSequence) {
  EXPECT_EQ(AnsiColorCode(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(AnsiColorCode(0x1E), "\x1b[0;1;33;44m");
  EXPECT_EQ(AnsiColorCode(0x8C), "\x1b[0;5;1;31;40m");
  EXPECT_EQ(AnsiColorCode(0x70), "\x1b[0;30;47m");
}

TEST_F(DoorOutputTest, EveryAttributeDecodesBackToItself) {
  for (int attr = 0; attr < 256; ++attr) {
    host.Screen().SetAttr(attr == 0 ? 0xFF : 0);
    LocalAnsiWrite(AnsiColorCode(static_cast<uint8_t>(attr)));
    EXPECT_EQ(host.Screen().Attr(), attr) << "attribute " << attr;
  }
}

TEST_F(DoorOutputTest, WriteLnPutsTheLineEndInGreyAndTheColourBack) {
  CallerAt(2400);
  DoorSetColor(14, 0);
  TakeSent();
  DoorWriteLn("Hello");
  EXPECT_EQ(TakeSent(), "Hello\x1b[0;37;40m\r\n\x1b[0;1;33;40m");
  EXPECT_EQ(host.Screen().Attr(), 0x0E);
  EXPECT_EQ(Row(1), "Hello");
  EXPECT_EQ(host.Screen().CursorY(), 2);

  DoorWriteLn("");
  EXPECT_EQ(TakeSent(), "\x1b[0;37;40m\r\n\x1b[0;1;33;40m");
}

TEST_F(DoorOutputTest, PlainCallerGetsNoSequences) {
  CallerAt(2400);
  DoorSession.AnsiEnabled = false;
  host.Screen().SetAttr(0x07);
  DoorSetColor(14, 0);
  DoorGotoXY(1, 1);
  DoorWriteLn("Hello");
  EXPECT_EQ(TakeSent(), "Hello\r\n");
  EXPECT_EQ(host.Screen().Attr(), 0x07);
  DoorClearScreen();
  EXPECT_EQ(TakeSent(), "\x0c");
  EXPECT_EQ(Row(1), "");
}

TEST_F(DoorOutputTest, LocalCallerSendsNothing) {
  LocalCaller();
  DoorSetColor(12, 8);
  DoorWriteLn("local");
  DoorGotoXY(5, 5);
  DoorClearScreen();
  EXPECT_EQ(host.Sim().Sent(), "");
}

TEST_F(DoorOutputTest, ColoursAndCursorMovesReachBothScreens) {
  CallerAt(9600);
  DoorSetColor(12, 8);
  EXPECT_EQ(TakeSent(), "\x1b[0;5;1;31;40m");
  EXPECT_EQ(host.Screen().Attr(), 0x8C);
  EXPECT_EQ(CurrentForeground(), 12);
  EXPECT_EQ(CurrentBackground(), 8);

  DoorSetColor(31, 0);  // a foreground above 15 spills into the background
  EXPECT_EQ(host.Screen().Attr(), 0x1F);
  DoorSetColor(1, 17);  // a background above 15 is lost
  EXPECT_EQ(host.Screen().Attr(), 0x11);
  TakeSent();

  DoorGotoXY(80, 23);
  EXPECT_EQ(TakeSent(), "\x1b[23;80H");
  EXPECT_EQ(host.Screen().CursorX(), 80);
  EXPECT_EQ(host.Screen().CursorY(), 23);
  DoorGotoXY(0, 5);
  EXPECT_EQ(TakeSent(), "\x1b[5;0H");
  EXPECT_EQ(host.Screen().CursorX(), 80);  // outside the window: the cursor stays
  EXPECT_EQ(host.Screen().CursorY(), 23);
}

TEST_F(DoorOutputTest, ClearScreenClearsTheMainWindowAndRedrawsTheStatusLine) {
  CallerAt(2400);
  DoorSession.UserName = "Pat";
  DoorWrite("junk");
  TakeSent();
  DoorClearScreen();
  EXPECT_EQ(TakeSent(), "\x1b[2J\x1b[H");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(24).substr(0, 4), " Pat");
}

TEST_F(DoorOutputTest, LongTextIsWrittenWhole) {
  CallerAt(2400);
  std::string text(255, 'x');
  DoorWrite(text);
  EXPECT_EQ(TakeSent(), text);
  EXPECT_EQ(host.Screen().CursorX(), 256 - 240);
  EXPECT_EQ(host.Screen().CursorY(), 4);
}

}  // namespace
}  // namespace door
