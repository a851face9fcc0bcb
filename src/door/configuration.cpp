#include "door/configuration.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "door/console_message.h"
#include "door/door_session.h"
#include "door/drop_file_lines.h"
#include "door/drop_files.h"
#include "door/host/host.h"
#include "door/program_end.h"
#include "util/text_format.h"

namespace door {

namespace {

struct BoardType {
  const char* Keyword;
  void (*ReadDropFile)();
};

// Tried in this order; the first that equals the upper-cased line 1 wins.
constexpr BoardType kBoardTypes[] = {
    {"GAP", ReadDoorSys},       // DOOR.SYS
    {"PCB", ReadPcboard},       // PCBOARD.SYS and USERS
    {"SF", ReadSfdoors},        // SFDOORS.DAT
    {"RBBS", ReadDorinfo},      // DORINFO1.DEF
    {"WC", ReadCallinfo},       // CALLINFO.BBS
    {"TRIBBS", ReadTribbsSys},  // TRIBBS.SYS
    {"WWIV", ReadChainTxt},     // CHAIN.TXT
};

// A configuration error leaves the door without a configuration, which the
// closing credit tells apart from a drop-file error.
[[noreturn]] void ConfigurationError(const std::string& message) {
  DoorSession.ConfigLoaded = false;
  StartupError(message);
}

// A caller on standard I/O is on line whatever speed the drop file gives;
// a drop file that says 0 shows this one on the status line.
constexpr int32_t kStandardIoRate = 38400;

bool LocalLogonAsked(const std::vector<std::string>& words) {
  return words.size() >= 2 && util::UpperCase(words[1]) == "/L";
}

// Reads the lines into DoorSession and gives line 1, the board type.
std::string ReadConfigurationFile(const std::string& name) {
  std::string shownName = ConsoleSafe(name);
  std::error_code error;
  std::ifstream in;
  if (!std::filesystem::is_directory(name, error)) in.open(name, std::ios::binary);
  if (!in.is_open()) ConfigurationError("■ ERROR: Unable to open file '" + shownName + "'!");

  DropFileLines lines(in);
  std::string boardType = lines.RawText();
  DoorSession.DropPath = lines.RawText();
  DoorSession.BoardName = lines.RawText();
  DoorSession.SysopName = lines.RawText();
  DoorSession.LockedRate = lines.WholeNumber();
  DoorSession.CallerLinePath = lines.RawText();  // the rest of the file is not read
  if (lines.Failed()) ConfigurationError("■ Error in configuration file '" + shownName + "'!");

  errno = 0;
  if (in.rdbuf()->close() == nullptr) {
    throw RunTimeError{errno != 0 ? errno : EIO, "closing " + name};
  }
  return boardType;
}

// The sysop at the console types the caller's name.
void LocalLogon() {
  ConsoleMessage("■ Local Logon");
  for (;;) {
    TheHost().WriteConsole("■ Please enter your name: ");
    std::optional<std::string> typed = TheHost().ReadConsoleLine();
    if (!typed) throw ProgramExit{0};  // the console is closed: nobody can answer
    if (!typed->empty()) {
      DoorSession.UserName = Cut255(util::Printable(*typed));
      return;
    }
  }
}

// Not cut at 255: a path cut after its separator was added would lose it
// and name another file.
void AddSeparator(std::string& path) {
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
}

}  // namespace

void ReadConfiguration(const std::vector<std::string>& words) {
  if (words.empty()) ConfigurationError("■ ERROR: Config file name not specified on command line!");
  DoorSession.ConfigLoaded = true;
  std::string boardType = util::UpperCase(ReadConfigurationFile(words[0]));

  if (LocalLogonAsked(words)) {
    LocalLogon();
    return;
  }

  AddSeparator(DoorSession.DropPath);
  const BoardType* board = nullptr;
  for (const BoardType& candidate : kBoardTypes) {
    if (boardType == candidate.Keyword) {
      board = &candidate;
      break;
    }
  }
  if (board == nullptr) {
    ConfigurationError("■ Error in configuration--invalid BBS type '" + ConsoleSafe(boardType) +
                       "'!");
  }
  board->ReadDropFile();
  if (NamesStandardIo(DoorSession.CallerLinePath) && DoorSession.BaudRate == 0) {
    DoorSession.BaudRate = kStandardIoRate;
  }

  if (DoorSession.LockedRate != 0) {
    ConsoleMessage("■ Serial port locked at: " + std::to_string(DoorSession.LockedRate));
  }
}

bool NamesStandardIo(std::string_view callerLine) { return util::UpperCase(callerLine) == "STDIO"; }

bool CallerOnStandardIo(const std::vector<std::string>& words) {
  if (words.empty() || LocalLogonAsked(words)) return false;
  std::error_code error;
  if (std::filesystem::is_directory(words[0], error)) return false;
  std::ifstream in(words[0], std::ios::binary);
  if (!in.is_open()) return false;
  DropFileLines lines(in);
  for (int line = 1; line <= 5; ++line) lines.Skip();
  return NamesStandardIo(lines.RawText());
}

}  // namespace door
