#include "door/configuration.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/program_end.h"
#include "door/startup_files.h"
#include "drop_test_support.h"

namespace door {
namespace {

using test::CrLfLines;
using test::DropTest;
using test::ErrorOutput;
using test::kMark;
using test::NumberedLines;
using test::TempFolder;

namespace fs = std::filesystem;

class Configuration : public DropTest {
 protected:
  // The configuration file, in the test's folder; the drop files go beside it.
  std::string WriteConfiguration(const std::string& contents) {
    return folder_.Write("zembrit.cfg", contents).string();
  }

  std::string FiveLines(const std::string& boardType, const std::string& lockedRate = "0") {
    return CrLfLines({boardType, folder_.Slashed(), "Harbor BBS", "Pat Sysop", lockedRate});
  }

  // The configuration and the drop file, read and taken as start-up does.
  static void ReadFiles(const std::vector<std::string>& words) {
    TakeConfigurationAndCaller(ReadConfigurationFile(words));
  }

  std::string EndsWith(const std::vector<std::string>& words) {
    return ConsoleAtExit([&] { ReadFiles(words); });
  }
};

TEST_F(Configuration, NoWordsOnTheCommandLine) {
  EXPECT_EQ(EndsWith({}), ErrorOutput(kMark + "ERROR: Config file name not specified on command line!"));
  EXPECT_FALSE(DoorSession.ConfigLoaded);
}

TEST_F(Configuration, AFileThatCannotBeOpened) {
  std::string missing = folder_.Slashed() + "No\\Such.Cfg";
  EXPECT_EQ(EndsWith({missing}), ErrorOutput(kMark + "ERROR: Unable to open file '" + missing + "'!"));
  EXPECT_FALSE(DoorSession.ConfigLoaded);

  EXPECT_EQ(EndsWith({folder_.Path().string()}),
            ErrorOutput(kMark + "ERROR: Unable to open file '" + folder_.Path().string() + "'!"));
  EXPECT_EQ(EndsWith({"/nowhere/\x1b[2J.cfg"}), ErrorOutput(kMark + "ERROR: Unable to open file '/nowhere/?[2J.cfg'!"));
}

// What went wrong while start-up read the file is reported once its lines
// were taken, as when the file was read there and then.
TEST_F(Configuration, AFileThatCouldNotBeReadOrClosed) {
  std::string name = WriteConfiguration(FiveLines("GAP"));
  ConfigurationFile file = ReadConfigurationFile({name});
  ASSERT_TRUE(file.Opened);
  file.ReadFailed = true;
  EXPECT_EQ(ConsoleAtExit([&] { TakeConfigurationAndCaller(file); }),
            ErrorOutput(kMark + "Error in configuration file '" + name + "'!"));
  EXPECT_FALSE(DoorSession.ConfigLoaded);
  EXPECT_EQ(DoorSession.SysopName, "Pat Sysop");

  file.ReadFailed = false;
  file.CloseError = EIO;
  try {
    TakeConfigurationAndCaller(file);
    ADD_FAILURE() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.Code, EIO);
    EXPECT_EQ(error.What, "closing " + name);
  }
}

TEST_F(Configuration, LockedRateIsAStrictWholeNumber) {
  for (const char* line : {"abc", "2700.00", "KB", "19200x"}) {
    SCOPED_TRACE(line);
    std::string name = WriteConfiguration(FiveLines("GAP", line));
    DoorSession.ConfigLoaded = false;
    EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "Error in configuration file '" + name + "'!"));
    EXPECT_FALSE(DoorSession.ConfigLoaded);
  }
}

TEST_F(Configuration, LockedRateIsAnnouncedAfterTheDropFile) {
  const std::pair<const char*, int32_t> cases[] = {{"19200", 19200}, {"  9600 bps", 9600}, {"$4B00", 19200}};
  for (const auto& [line, rate] : cases) {
    SCOPED_TRACE(line);
    ResetDoorSession();
    folder_.Write("DOOR.SYS", NumberedLines(20, {{10, "Caller"}}));
    ReadFiles({WriteConfiguration(FiveLines("GAP", line))});
    EXPECT_EQ(DoorSession.LockedRate, rate);
    EXPECT_EQ(DoorSession.UserName, "Caller");
    EXPECT_EQ(host_.Console(), kMark + "Serial port locked at: " + std::to_string(rate) + "\n");
    host_.ClearConsole();
  }
}

// A drop file that cannot be read leaves what was read of it when the door
// ends, so the exit treats the caller as that file named them.
TEST_F(Configuration, ADropFileThatCannotBeReadLeavesWhatWasRead) {
  folder_.Write("DOOR.SYS", NumberedLines(20, {{1, "COM2:"}, {2, "14400"}, {4, "KB"}, {10, "Caller"}}));
  std::string name = WriteConfiguration(FiveLines("GAP"));
  EXPECT_EQ(EndsWith({name}),
            ErrorOutput(kMark + "ERROR: Could not read from file: " + folder_.Slashed() + "DOOR.SYS"));
  EXPECT_EQ(DoorSession.ComPort, 2);
  EXPECT_EQ(DoorSession.BaudRate, 14400);
  EXPECT_EQ(DoorSession.UserName, "Caller");
}

TEST_F(Configuration, ReadsTheFiveLines) {
  folder_.Write("DOOR.SYS", "");
  ReadFiles({WriteConfiguration(FiveLines("GAP"))});
  EXPECT_TRUE(DoorSession.ConfigLoaded);
  EXPECT_EQ(DoorSession.DropPath, folder_.Slashed());
  EXPECT_EQ(DoorSession.BoardName, "Harbor BBS");
  EXPECT_EQ(DoorSession.SysopName, "Pat Sysop");
  EXPECT_EQ(DoorSession.LockedRate, 0);
  EXPECT_EQ(host_.Console(), "");  // nothing to say without a locked rate
}

TEST_F(Configuration, EveryLineEndAndLongLines) {
  std::string board(300, 'B');
  for (const char* end : {"\r\n", "\r", "\n"}) {
    ResetDoorSession();
    folder_.Write("DOOR.SYS", "");
    std::string contents = std::string("gap") + end + folder_.Slashed() + end + board + end + "Sysop" + end + "0";
    ReadFiles({WriteConfiguration(contents)});
    EXPECT_EQ(DoorSession.BoardName, std::string(255, 'B'));
    EXPECT_EQ(DoorSession.SysopName, "Sysop");
  }
}

TEST_F(Configuration, CtrlZEndsTheFile) {
  std::string name = WriteConfiguration("WWIV\r\n" + folder_.Slashed() +
                                        "\r\n\x1a"
                                        "Board\r\nSysop\r\nabc\r\n");
  EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "ERROR: " + folder_.Slashed() + "CHAIN.TXT not found!"));
  EXPECT_EQ(DoorSession.BoardName, "");
  EXPECT_EQ(DoorSession.LockedRate, 0);
}

TEST_F(Configuration, BoardTypesPickTheirReader) {
  const std::pair<const char*, const char*> cases[] = {
      {"GAP", "DOOR.SYS"},      {"gap", "DOOR.SYS"},      {"Pcb", "PCBOARD.SYS"},
      {"sf", "SFDOORS.DAT"},    {"rbbs", "DORINFO1.DEF"}, {"WC", "CALLINFO.BBS"},
      {"TriBBS", "TRIBBS.SYS"}, {"wwiv", "CHAIN.TXT"},    {"Door32", "DOOR32.SYS"},
  };
  for (const auto& [type, file] : cases) {
    SCOPED_TRACE(type);
    ResetDoorSession();
    DoorSession.ConfigLoaded = false;
    std::string name = WriteConfiguration(FiveLines(type));
    EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "ERROR: " + folder_.Slashed() + file + " not found!"));
    EXPECT_TRUE(DoorSession.ConfigLoaded);  // a drop-file error leaves it set
  }
}

TEST_F(Configuration, AnInvalidBoardType) {
  const std::pair<std::string, std::string> cases[] = {
      {" GAP", " GAP"}, {"GAP ", "GAP "}, {"xyz", "XYZ"}, {"", ""}, {"GA\x1bP", "GA?P"}, {"G\xe9P", "G?P"},
  };
  for (const auto& [type, shown] : cases) {
    SCOPED_TRACE(type);
    std::string name = WriteConfiguration(FiveLines(type));
    EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "Error in configuration--invalid BBS type '" + shown + "'!"));
    EXPECT_FALSE(DoorSession.ConfigLoaded);
  }
}

// The optional seventh line: the caller's character set. A file of five
// or six lines keeps the bytes exactly as the board sends them.
TEST_F(Configuration, TheSeventhLineNamesTheCallersCharacterSet) {
  struct Case {
    std::vector<std::string> After;  // the lines after the fifth
    CharacterSet Named;
  };
  const Case cases[] = {
      {{}, CharacterSet::kCp437},          {{""}, CharacterSet::kCp437},
      {{"", ""}, CharacterSet::kCp437},    {{"", "CP437"}, CharacterSet::kCp437},
      {{"", "utf8"}, CharacterSet::kUtf8}, {{"STDIO", "Auto"}, CharacterSet::kAuto},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.After));
    ResetDoorSession();
    folder_.Write("DOOR.SYS", NumberedLines(20, {{10, "Caller"}}));
    std::string lines = FiveLines("GAP");
    for (const std::string& line : c.After) lines += line + "\r\n";
    ReadFiles({WriteConfiguration(lines)});
    EXPECT_EQ(DoorSession.CallerCharset, c.Named);
    EXPECT_EQ(DoorSession.UserName, "Caller");
  }
}

TEST_F(Configuration, AnInvalidCharacterSet) {
  const std::pair<std::string, std::string> cases[] = {
      {"UTF-16", "UTF-16"}, {"latin1", "LATIN1"}, {" UTF8", " UTF8"}, {"auto\x1b", "AUTO?"}};
  for (const auto& [line, shown] : cases) {
    SCOPED_TRACE(line);
    ResetDoorSession();
    std::string name = WriteConfiguration(FiveLines("GAP") + "\r\n" + line + "\r\n");
    EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "Error in configuration--invalid character set '" + shown + "'!"));
    EXPECT_FALSE(DoorSession.ConfigLoaded);
  }
}

TEST_F(Configuration, TheDropPathGetsASeparator) {
  // clang-format off
  const std::pair<const char*, const char*> cases[] = {
      {"drops", "drops/"},
      {"drops/", "drops/"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"C:\\BBS", "C:\\BBS/"},
      {"", "/"},
  };
  // clang-format on
  for (const auto& [line, path] : cases) {
    SCOPED_TRACE(line);
    std::string name = WriteConfiguration(CrLfLines({"SF", line}));
    EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "ERROR: " + path + "SFDOORS.DAT not found!"));
    EXPECT_EQ(DoorSession.DropPath, path);
  }
}

TEST_F(Configuration, AOneLineFile) {
  if (fs::exists("/CHAIN.TXT") || fs::exists("/chain.txt")) GTEST_SKIP() << "a CHAIN.TXT in /";
  std::string name = WriteConfiguration("WWIV\r\n");
  EXPECT_EQ(EndsWith({name}), ErrorOutput(kMark + "ERROR: /CHAIN.TXT not found!"));
  EXPECT_EQ(DoorSession.DropPath, "/");
  EXPECT_EQ(DoorSession.BoardName, "");
  EXPECT_EQ(DoorSession.SysopName, "");
  EXPECT_EQ(DoorSession.LockedRate, 0);
}

TEST_F(Configuration, ASecondWordThatIsNoLocalLogonReadsTheDropFile) {
  folder_.Write("DOOR.SYS", NumberedLines(20, {{10, "Caller"}}));
  ReadFiles({WriteConfiguration(FiveLines("GAP")), "5"});
  EXPECT_EQ(DoorSession.UserName, "Caller");
}

// ---- One configuration for every node ----------------------------------------

TEST_F(Configuration, TheNodeNumberFillsInLineTwo) {
  for (const char* node : {"2", "17"}) {
    SCOPED_TRACE(node);
    ResetDoorSession();
    fs::create_directories(folder_.Path() / "nodes" / node);
    folder_.Write("nodes/" + std::string(node) + "/DOOR.SYS",
                  NumberedLines(10, {{10, "On node " + std::string(node)}}));
    std::string name = WriteConfiguration(CrLfLines({"GAP", folder_.Slashed() + "nodes/{node}", "B", "S", "0"}));
    ReadFiles({name, "-N", node});
    EXPECT_EQ(DoorSession.UserName, "On node " + std::string(node));
    EXPECT_EQ(DoorSession.DropPath, folder_.Slashed() + "nodes/" + node + "/");
  }
}

TEST_F(Configuration, TheDropDirectoryOfTheCommandLineWins) {
  TempFolder node;
  node.Write("DOOR.SYS", NumberedLines(10, {{10, "From -D"}}));
  folder_.Write("DOOR.SYS", NumberedLines(10, {{10, "From line 2"}}));
  std::string name = WriteConfiguration(FiveLines("GAP"));
  ReadFiles({name, "5", "-D", node.Path().string()});
  EXPECT_EQ(DoorSession.UserName, "From -D");
  EXPECT_EQ(DoorSession.DropPath, node.Slashed());
}

TEST_F(Configuration, ANodeInLineTwoNeedsANodeNumber) {
  std::string name = WriteConfiguration(CrLfLines({"GAP", folder_.Slashed() + "{node}", "B", "S", "0"}));
  EXPECT_EQ(EndsWith({name}),
            ErrorOutput(kMark + "ERROR: Configuration line 2 names {node}, but the command line gives no -N NUMBER!"));
  EXPECT_FALSE(DoorSession.ConfigLoaded);

  host_.QueueConsoleLine("Sysop Sam");  // a local logon reads no drop file
  ReadFiles({name, "/L"});
  EXPECT_EQ(DoorSession.UserName, "Sysop Sam");
}

// The command line is judged before the file it names is opened.
TEST_F(Configuration, ABadCommandLineIsAStartupError) {
  std::string missing = folder_.Slashed() + "missing.cfg";
  EXPECT_EQ(EndsWith({missing, "-N", "0"}), ErrorOutput(kMark + "ERROR: Invalid node number '0' (-N takes 1 to 255)!"));
  EXPECT_FALSE(DoorSession.ConfigLoaded);
  EXPECT_EQ(EndsWith({missing, "/L", "-D"}),
            ErrorOutput(kMark + "ERROR: -D needs the drop file's directory after it!"));
}

// ---- Local logon -----------------------------------------------------------

const std::string kLogon = kMark + "Local Logon\n";
const std::string kPrompt = kMark + "Please enter your name: ";

TEST_F(Configuration, LocalLogonAsksUntilANameIsTyped) {
  std::string name = WriteConfiguration(CrLfLines({"xyz", "drops", "Board", "Sysop", "19200"}));
  host_.QueueConsoleLine("");
  host_.QueueConsoleLine("");
  host_.QueueConsoleLine("Sysop Sam");
  ReadFiles({name, "/l"});
  EXPECT_EQ(host_.Console(), kLogon + kPrompt + kPrompt + kPrompt);  // no locked-rate line
  EXPECT_EQ(DoorSession.UserName, "Sysop Sam");
  EXPECT_EQ(DoorSession.DropPath, "drops");  // no separator added, no drop file read
  EXPECT_EQ(DoorSession.LockedRate, 19200);
  EXPECT_TRUE(DoorSession.ConfigLoaded);

  DoorSessionRecord initial;
  EXPECT_EQ(DoorSession.BaudRate, 0);
  EXPECT_EQ(DoorSession.ComPort, 0);
  EXPECT_EQ(DoorSession.AnsiEnabled, initial.AnsiEnabled);
  EXPECT_EQ(DoorSession.TimeLimit, initial.TimeLimit);
  EXPECT_EQ(DoorSession.SecurityLevel, initial.SecurityLevel);
  EXPECT_EQ(DoorSession.UserAlias, "");
}

TEST_F(Configuration, LocalLogonNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"   ", "   "},
      {"sam\x1b[2J\x7f", "sam?[2J?"},
      {"\x82t\xe9", "\x82t\xe9"},
      {std::string(300, 'n'), std::string(255, 'n')},
  };
  for (const auto& [typed, stored] : cases) {
    ResetDoorSession();
    host_.QueueConsoleLine(typed);
    ReadFiles({WriteConfiguration(FiveLines("GAP")), "/L"});
    EXPECT_EQ(DoorSession.UserName, stored);
  }
}

TEST_F(Configuration, LocalLogonEndsQuietlyWhenNoNameCanCome) {
  host_.QueueConsoleLine("");
  std::string name = WriteConfiguration(FiveLines("GAP"));
  EXPECT_EQ(EndsWith({name, "/L"}), kLogon + kPrompt + kPrompt);
}

TEST_F(Configuration, LocalLogonStillNeedsAGoodFile) {
  std::string missing = folder_.Slashed() + "missing.cfg";
  EXPECT_EQ(EndsWith({missing, "/L"}), ErrorOutput(kMark + "ERROR: Unable to open file '" + missing + "'!"));
  std::string bad = WriteConfiguration(FiveLines("GAP", "fast"));
  EXPECT_EQ(EndsWith({bad, "/L"}), ErrorOutput(kMark + "Error in configuration file '" + bad + "'!"));
}

// ---- The example installation ------------------------------------------------

const fs::path kExamples = fs::path(ZEMBRIT_SOURCE_DIR) / "examples";

TEST_F(Configuration, EveryExampleDropFileReads) {
  for (const char* type : {"GAP", "PCB", "SF", "RBBS", "WC", "TRIBBS", "WWIV", "DOOR32"}) {
    SCOPED_TRACE(type);
    ResetDoorSession();
    host_.ClearConsole();
    std::string name =
        WriteConfiguration(CrLfLines({type, (kExamples / "dropfiles").string() + "/", "Demo BBS", "Demo Sysop", "0"}));
    try {
      ReadFiles({name});
    } catch (const ProgramExit&) {
      ADD_FAILURE() << host_.Console();
    }
    EXPECT_EQ(host_.Console(), "");
    EXPECT_NE(DoorSession.UserName, "");
    EXPECT_EQ(DoorSession.BaudRate, 0);  // a local caller: the door runs on the local screen
    EXPECT_EQ(DoorSession.ComPort, 0);
  }
}

TEST_F(Configuration, TheExampleConfigurationReadsFromItsFolder) {
  std::ifstream in(kExamples / "zembrit.cfg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, CrLfLines({"GAP", "dropfiles/", "Zembrit Demo BBS", "Demo Sysop", "0"}));

  fs::path before = fs::current_path();
  fs::current_path(kExamples);
  try {
    ReadFiles({"zembrit.cfg"});
  } catch (const ProgramExit&) {
    ADD_FAILURE() << host_.Console();
  }
  fs::current_path(before);
  EXPECT_EQ(DoorSession.DropPath, "dropfiles/");
  EXPECT_EQ(DoorSession.UserName, "Demo Caller");
}

}  // namespace
}  // namespace door
