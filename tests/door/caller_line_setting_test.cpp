// Which line the caller is on: the configuration's optional sixth line, read
// at start-up and quietly before it, and the line start-up opens for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/configuration.h"
#include "door/door_session.h"
#include "door/door_startup.h"
#include "door/program_end.h"
#include "door/serial_port.h"
#include "door/startup_files.h"
#include "drop_test_support.h"
#include "support/door_fixture.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace door {
namespace {

namespace fs = std::filesystem;
using test::CrLfLines;

const std::string kMark = "\xE2\x96\xA0 ";  // "■ " on the UTF-8 console

// A node directory: the configuration (five lines, or six) and a drop file.
class CallerLineSetting : public DoorTest {
 protected:
  // lineSix: nullptr for a file of five lines.
  void WriteConfig(const char* boardType, const char* lineSix, const std::string& lockedRate = "0") {
    std::vector<std::string> lines = {boardType, dir.string(), "Harbor Lights", "Pat Sysop", lockedRate};
    if (lineSix != nullptr) lines.push_back(lineSix);
    support::Spit(config, CrLfLines(lines));
  }
  void WriteDoorSys(const std::string& port, const std::string& baud) {
    support::Spit(
        dir / "DOOR.SYS",
        CrLfLines({port,           baud, "8", "3",  "Y", "Y", "Y", "Y",  "Y", "Ralph Example", "Springfield, OR",
                   "541-555-0142", "",   "",  "55", "",  "",  "",  "44", "GR"}));
  }
  void WriteDoor32(const std::string& commType, const std::string& handle, const std::string& baud,
                   const fs::path& where = {}) {
    support::Spit((where.empty() ? dir : where) / "door32.sys",
                  CrLfLines({commType, handle, baud, "Harbor Lights 2.1", "7", "Ralph Example", "NIGHT OWL", "55",
                             "2640", "1", "3"}));
  }
  void WriteDorinfo(const std::string& port, const std::string& baud) {
    support::Spit(dir / "DORINFO1.DEF", CrLfLines({"Harbor Lights", "Pat", "Sysop", port, baud, "0", "Ralph", "Example",
                                                   "Springfield, OR", "1", "55", "44"}));
  }
  // What the program asks before it makes the host.
  static bool QuietRead(const std::vector<std::string>& words) {
    return CallerOnStandardIo(ReadConfigurationFile(words));
  }
  // -1 when start-up went through, else the exit code (the exit handler run).
  int Startup(std::vector<std::string> words) {
    try {
      DoorStartup(words);
    } catch (const ProgramExit& e) {
      DoorExitHandler();
      return e.Code;
    }
    return -1;
  }

  support::ScratchDir scratch_;
  const fs::path dir = scratch_.Path();
  const std::string config = (dir / "zembrit.cfg").string();
};

TEST_F(CallerLineSetting, TheSixthLineIsKeptAsWritten) {
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, ""}, {"", ""}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"stdio", "stdio"}, {" STDIO", " STDIO"}};
  for (const auto& [lineSix, kept] : cases) {
    SCOPED_TRACE(lineSix == nullptr ? "five lines" : lineSix);
    ResetAllDoorState();
    WriteConfig("GAP", lineSix);
    WriteDoorSys("COM0:", "0");
    ASSERT_EQ(Startup({config}), -1);
    EXPECT_EQ(DoorSession.CallerLinePath, kept);
    EXPECT_EQ(DoorSession.UserName, "Ralph Example");  // the five lines kept their meaning
    EXPECT_EQ(DoorSession.SysopName, "Pat Sysop");
  }
}

TEST_F(CallerLineSetting, StandardIoIsTheWordInAnyCase) {
  const std::pair<const char*, bool> cases[] = {{"STDIO", true},       {"stdio", true},     {"StdIo", true},
                                                {"STDIO ", false},     {" STDIO", false},   {"", false},
                                                {"/dev/stdin", false}, {"STDIO\x1b", false}};
  for (const auto& [line, named] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(NamesStandardIo(line), named);
  }
}

TEST_F(CallerLineSetting, TheQuietReadBeforeStartup) {
  struct Case {
    const char* LineSix;
    std::vector<std::string> MoreWords;
    bool OnStandardIo;
  };
  const Case cases[] = {
      {"STDIO", {}, true},  {"stdio", {"5"}, true}, {"STDIO", {"/L"}, false},  {"STDIO", {"/l"}, false},
      {nullptr, {}, false}, {"", {}, false},        {"/dev/ttyS1", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LineSix == nullptr ? "five lines" : c.LineSix);
    WriteConfig("GAP", c.LineSix);
    std::vector<std::string> words = {config};
    words.insert(words.end(), c.MoreWords.begin(), c.MoreWords.end());
    EXPECT_EQ(QuietRead(words), c.OnStandardIo);
  }
  EXPECT_FALSE(QuietRead({}));
  EXPECT_FALSE(QuietRead({config, "-N", "0"}));  // a command line that makes no sense
  EXPECT_FALSE(QuietRead({(dir / "missing.cfg").string()}));
  EXPECT_FALSE(QuietRead({dir.string()}));
  EXPECT_TRUE(host.Console().empty());  // quiet: start-up does the reporting
}

// With no sixth line a DOOR32.SYS says where the caller is, so it is read
// before the host is made, from the drop directory the command line gives.
TEST_F(CallerLineSetting, TheQuietReadOfADoor32Sys) {
  struct Case {
    const char* LineSix;
    const char* CommType;
    const char* Handle;
    bool OnStandardIo;
  };
  // clang-format off
  const Case cases[] = {
      {nullptr, "2", "0", true},  {nullptr, "2", "-1", true}, {"", "2", "0", true},
      {nullptr, "2", "8", false}, {nullptr, "0", "0", false}, {nullptr, "1", "0", false},
      {"STDIO", "0", "0", true},  {"SOCKET", "0", "0", true}, {"SOCKET", "2", "8", false},
      {"/dev/ttyS1", "2", "0", false},
      {nullptr, "x", "0", false},  // a file that cannot be read: start-up reports it
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.LineSix == nullptr ? "five lines" : c.LineSix) + " " + c.CommType + "/" + c.Handle);
    WriteConfig("DOOR32", c.LineSix);
    WriteDoor32(c.CommType, c.Handle, "38400");
    EXPECT_EQ(QuietRead({config}), c.OnStandardIo);
  }

  WriteConfig("DOOR32", nullptr);
  fs::remove(dir / "door32.sys");
  EXPECT_FALSE(QuietRead({config}));
  fs::create_directories(dir / "node4");
  WriteDoor32("2", "0", "0", dir / "node4");
  EXPECT_TRUE(QuietRead({config, "-D", (dir / "node4").string()}));
  EXPECT_FALSE(QuietRead({config, "-D", (dir / "node4").string(), "/L"}));
  EXPECT_TRUE(host.Console().empty());
}

TEST_F(CallerLineSetting, StartupOpensTheLineTheConfigurationNames) {
  struct Case {
    const char* LineSix;
    std::string Port;
    std::string Baud;
    std::string Device;  // "" when no line is opened
    int OpenedPort;
    int32_t BaudRate;
  };
  const Case cases[] = {
      {nullptr, "COM1:", "2400", "/dev/ttyS0", 1, 2400},
      {"", "COM2:", "14400", "/dev/ttyS1", 2, 14400},
      {"", "COM5:", "9600", "/dev/ttyS4", 5, 9600},
      {"/dev/ttyUSB3", "COM1:", "19200", "/dev/ttyUSB3", 1, 19200},
      {"STDIO", "COM3:", "19200", "STDIO", 3, 19200},
      // A board running doors on standard I/O often writes no port and no speed.
      {"stdio", "COM0:", "0", "STDIO", 0, 38400},
      // A local caller has no line, whatever the sixth line says.
      {nullptr, "COM0:", "0", "", 0, 0},
      {"/dev/ttyUSB3", "COM0:", "0", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Port + " " + c.Baud + " " + (c.LineSix == nullptr ? "(five lines)" : c.LineSix));
    ResetAllDoorState();
    host.Sim().Close();
    WriteConfig("GAP", c.LineSix);
    WriteDoorSys(c.Port, c.Baud);
    ASSERT_EQ(Startup({config, "5"}), -1) << host.Console();
    EXPECT_EQ(host.Sim().IsOpen(), !c.Device.empty());
    if (!c.Device.empty()) {
      EXPECT_EQ(host.OpenedDevice(), c.Device);
      EXPECT_EQ(host.Sim().OpenedPort(), c.OpenedPort);
      EXPECT_EQ(host.Sim().ConfiguredRate(), c.BaudRate);
    }
    EXPECT_EQ(DoorSession.BaudRate, c.BaudRate);
    std::string speed = c.BaudRate == 0 ? "(LOCAL)" : "(" + std::to_string(c.BaudRate) + ")";
    EXPECT_NE(Row(25).find(speed), std::string::npos) << Row(25);
  }
}

TEST_F(CallerLineSetting, StartupOpensTheLineADoor32SysNames) {
  struct Case {
    const char* LineSix;
    std::string CommType;
    std::string Handle;
    std::string Baud;
    std::string Device;  // "" when no device is opened
    int32_t BaudRate;
    int Socket = -1;  // the telnet socket opened, if one is
  };
  const Case cases[] = {
      {nullptr, "0", "0", "38400", "", 0},  // a local caller
      {nullptr, "2", "0", "38400", "STDIO", 38400},
      {nullptr, "2", "-1", "0", "STDIO", 38400},
      {"STDIO", "0", "0", "14400", "STDIO", 14400},  // a caller on standard I/O with comm type 0
      {"/dev/ttyUSB2", "1", "5", "19200", "/dev/ttyUSB2", 19200},
      {nullptr, "2", "8", "0", "", 38400, 8},
      {"Socket", "2", "8", "57600", "", 57600, 8},
      {"SOCKET", "0", "0", "0", "", 38400, 0},  // the connection on standard input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CommType + "/" + c.Handle + " " + (c.LineSix == nullptr ? "(five lines)" : c.LineSix));
    ResetAllDoorState();
    host.Sim().Close();
    WriteConfig("DOOR32", c.LineSix);
    WriteDoor32(c.CommType, c.Handle, c.Baud);
    ASSERT_EQ(Startup({config}), -1) << host.Console();
    EXPECT_EQ(host.Sim().IsOpen(), !c.Device.empty() || c.Socket >= 0);
    if (!c.Device.empty()) {
      EXPECT_EQ(host.OpenedDevice(), c.Device);
    }
    if (c.Socket >= 0) {
      EXPECT_EQ(host.OpenedSocket(), c.Socket);
    }
    EXPECT_EQ(DoorSession.BaudRate, c.BaudRate);
    EXPECT_EQ(DoorSession.UserName, "Ralph Example");
    EXPECT_EQ(DoorSession.TimeLimit, 44);  // the seconds its line 9 holds
    std::string speed = c.BaudRate == 0 ? "(LOCAL)" : "(" + std::to_string(c.BaudRate) + ")";
    EXPECT_NE(Row(25).find(speed), std::string::npos) << Row(25);
  }
}

// The line the socket cases name is no socket (the host refuses it).
TEST_F(CallerLineSetting, ADoor32SysLineTheDoorCannotReachIsAStartupError) {
  host.Sim().RefuseOpen = true;
  struct Case {
    const char* LineSix;
    std::string CommType;
    std::string Handle;
    std::string Message;
  };
  const Case cases[] = {
      {nullptr, "1", "5",
       "ERROR: DOOR32.SYS gives the caller's serial line as a handle, which means nothing here: name its device on "
       "configuration line 6!"},
      {nullptr, "2", "8",
       "ERROR: The caller's telnet handle 8 is not a connected stream socket: Socket operation on non-socket!"},
      {"socket", "0", "0",
       "ERROR: The caller's telnet standard input is not a connected stream socket: Socket operation on non-socket!"},
      {nullptr, "9", "0",
       "ERROR: DOOR32.SYS names comm type 9, which the door does not know: name the caller's line on "
       "configuration line 6!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CommType + "/" + c.Handle);
    ResetAllDoorState();
    host.ClearConsole();
    WriteConfig("DOOR32", c.LineSix);
    WriteDoor32(c.CommType, c.Handle, "38400");
    EXPECT_EQ(Startup({config}), kStartupFailed);
    EXPECT_EQ(host.Console(), test::ErrorOutput(kMark + c.Message));
    EXPECT_FALSE(host.Sim().IsOpen());
    EXPECT_FALSE(host.ScreenBegun());
  }
}

TEST_F(CallerLineSetting, ALocalLogonOnStandardIoHasNoLine) {
  WriteConfig("GAP", "STDIO");
  host.QueueConsoleLine("Sysop Pat");
  ASSERT_EQ(Startup({config, "/L"}), -1);
  EXPECT_FALSE(host.Sim().IsOpen());
  EXPECT_EQ(DoorSession.BaudRate, 0);
  EXPECT_NE(Row(25).find("(LOCAL)"), std::string::npos);
}

TEST_F(CallerLineSetting, TheLockedRateProgramsTheLine) {
  WriteConfig("GAP", "/dev/ttyUSB0", "57600");
  WriteDoorSys("COM1:", "28800");
  ASSERT_EQ(Startup({config}), -1);
  EXPECT_EQ(host.Sim().ConfiguredRate(), 57600);
  EXPECT_EQ(DoorSession.BaudRate, 28800);
}

TEST_F(CallerLineSetting, ACallerOnLineWithNoPortIsAStartupError) {
  WriteConfig("RBBS", nullptr);
  WriteDorinfo("COM0", "38400 BAUD,N,8,1");
  EXPECT_EQ(Startup({config}), kStartupFailed);
  EXPECT_EQ(host.Console(),
            test::ErrorOutput(kMark + "ERROR: The drop file names no serial port for the caller (COM0)!"));
  EXPECT_FALSE(host.Sim().IsOpen());

  // A device named in the configuration serves whatever port the drop file names.
  ResetAllDoorState();
  host.ClearConsole();
  WriteConfig("RBBS", "/dev/ttyUSB1");
  ASSERT_EQ(Startup({config}), -1);
  EXPECT_EQ(host.OpenedDevice(), "/dev/ttyUSB1");
  EXPECT_EQ(host.Sim().OpenedPort(), 0);
}

TEST_F(CallerLineSetting, ALineThatCannotBeOpenedIsAStartupError) {
  WriteConfig("GAP", "/dev/\x1b[2Jtty");
  WriteDoorSys("COM1:", "2400");
  host.Sim().RefuseOpen = true;
  EXPECT_EQ(Startup({config}), kStartupFailed);
  EXPECT_EQ(host.Console(),
            test::ErrorOutput(kMark + "ERROR: Unable to open the caller's line '/dev/?[2Jtty': No such device!"));
  EXPECT_FALSE(host.ScreenBegun());  // not a silent local visit
}

}  // namespace
}  // namespace door
