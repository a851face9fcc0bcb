#include "door/ansi_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_input.h"
#include "door/door_output.h"
#include "door/program_end.h"
#include "door/serial_port.h"
#include "support/door_fixture.h"

namespace door {
namespace {

class AnsiProbeTest : public DoorTest {};

TEST_F(AnsiProbeTest, ALocalCallerHasAnsiWithoutBeingAsked) {
  LocalCaller();
  DoorWrite("abcdefgh");
  EXPECT_TRUE(DetectAnsi());
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(host.Waits(), 0);
  EXPECT_EQ(Row(1), "abcdefgh");
}

TEST_F(AnsiProbeTest, AnAnsiTerminalsAnswerIsTakenWhole) {
  CallerAt(9600);
  host.Sim().QueueBytes("k");                   // typed just before the probe
  host.Sim().QueueBytes("\x1b[12;40R", 150);    // the terminal's cursor report
  host.Sim().QueueBytes("z", 3000);             // the caller's next key
  EXPECT_TRUE(DetectAnsi());
  EXPECT_EQ(TakeSent(), "\x1b[6n\x08 \x08\x08 \x08\x08 \x08\x08 \x08");
  EXPECT_GE(host.Sim().Flushes(), 1);  // the request left before the door waited
  EXPECT_EQ(host.WaitedMs(), host.MonotonicMs());  // every moment spent in the host's waits
  EXPECT_NEAR(host.MonotonicMs(), 1150, 60);       // one quiet second after the answer
  EXPECT_FALSE(RxReady());
  EXPECT_EQ(DoorReadKey(), 'z');
}

TEST_F(AnsiProbeTest, ASilentTerminalIsGivenThreeSecondsOrSixBelow2400) {
  struct Case {
    int32_t Baud;
    int Seconds;
  };
  for (Case c : {Case{300, 6}, Case{1200, 6}, Case{2399, 6}, Case{2400, 3}, Case{14400, 3}}) {
    CallerAt(c.Baud);
    uint64_t start = host.MonotonicMs();
    uint64_t waitedBefore = host.WaitedMs();
    int waitsBefore = host.Waits();
    EXPECT_FALSE(DetectAnsi()) << c.Baud;
    uint64_t took = host.MonotonicMs() - start;
    // 18 ticks a second on a clock of 18.2: a little under the full time.
    EXPECT_GE(took, c.Seconds * 1000 - 100u) << c.Baud;
    EXPECT_LE(took, c.Seconds * 1000u) << c.Baud;
    EXPECT_EQ(host.WaitedMs() - waitedBefore, took) << c.Baud;   // all of it in the host's waits
    EXPECT_LE(host.Waits() - waitsBefore, 18 * c.Seconds + 2) << c.Baud;  // about one wait a tick
  }
}

TEST_F(AnsiProbeTest, AnythingButEscapeFirstMeansNoAnsi) {
  CallerAt(2400);
  host.Sim().QueueBytes("x[1;1R", 500);
  EXPECT_FALSE(DetectAnsi());
  EXPECT_NEAR(host.MonotonicMs(), 500, 60);
  EXPECT_EQ(ReadModemByte(), '[');  // only the first byte was taken
}

TEST_F(AnsiProbeTest, TheProbeShowsNothingLocallyButErasesFourColumns) {
  CallerAt(2400);
  DoorWrite("abcdefgh");
  EXPECT_FALSE(DetectAnsi());
  EXPECT_EQ(Row(1), "abcd");
  EXPECT_EQ(host.Screen().CursorX(), 5);
}

TEST_F(AnsiProbeTest, ALostCarrierEndsTheProgram) {
  CallerAt(2400);
  host.Sim().SetCarrier(false);
  EXPECT_THROW(DetectAnsi(), ProgramExit);
}

TEST_F(AnsiProbeTest, WaitModemByteGivesTheByteOrMinusOne) {
  CallerAt(2400);
  host.Sim().QueueBytes("\xff", 400);
  EXPECT_EQ(WaitModemByte(1), 0xFF);
  EXPECT_EQ(WaitModemByte(1), -1);
  EXPECT_EQ(WaitModemByte(0), -1);
}

}  // namespace
}  // namespace door
