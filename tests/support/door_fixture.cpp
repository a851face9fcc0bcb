#include "support/door_fixture.h"

#include "door/caller_charset.h"
#include "door/chat.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/door_startup.h"
#include "door/local_ansi.h"
#include "door/program_end.h"
#include "door/status_line.h"
#include "support/trimmed.h"

namespace door {

void ResetAllDoorState() {
  ResetDoorSession();
  ResetLocalAnsi();
  ResetDoorOutput();
  ResetStatusLine();
  ResetChat();
  ResetDoorStartup();
  ResetCallerCharset();
}

int RunTimeErrorCode(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& error) {
    return error.Code;
  }
  return 0;
}

DoorTest::DoorTest() {
  UseHost(host);
  ResetAllDoorState();
  host.Screen().SetWindow({1, 1, 80, 23});
  StartTheClock();
}

DoorTest::~DoorTest() { ResetAllDoorState(); }

void DoorTest::CallerAt(int32_t baud) {
  DoorSession.BaudRate = baud;
  DoorSession.ComPort = 1;
  host.Sim().Open(1);
}

void DoorTest::LocalCaller() {
  DoorSession.BaudRate = 0;
  DoorSession.ComPort = 0;
}

std::string DoorTest::TakeSent() {
  std::string sent = host.Sim().Sent();
  host.Sim().ClearSent();
  return sent;
}

std::string DoorTest::Row(int row) { return support::Trimmed(host.Screen().RowText(row)); }

::testing::AssertionResult DoorTest::CallerSeesTheLocalScreen(const std::string& sent) {
  TextScreen caller;
  caller.SetWindow({1, 1, 80, 23});
  LocalAnsi ansi;
  ansi.Write(caller, sent);
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& theirs = caller.At(column, row);
      const Cell& ours = At(column, row);
      if (!(theirs == ours)) {
        return ::testing::AssertionFailure()
               << "at " << column << "," << row << " the caller sees " << int{theirs.Char} << " in " << int{theirs.Attr}
               << ", the sysop " << int{ours.Char} << " in " << int{ours.Attr};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace door
