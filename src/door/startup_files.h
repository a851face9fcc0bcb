// The files start-up reads and what they say taken into DoorSession: the
// configuration file (read before the host is made, since its sixth line
// decides which host), then the drop file of the board type it names, or a
// local logon. Each is opened and read once, but for a drop file that names
// the caller's line itself (DOOR32.SYS), which is read before the host too.
// The readers parse what is read here (door/configuration.h,
// door/drop_files.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/command_line.h"
#include "door/configuration.h"
#include "door/drop_files.h"

namespace door {

// The command line and the configuration file it names, as start-up read
// them, before anything is reported.
struct ConfigurationFile {
  std::optional<CommandLine> Command;  // none when the command line has no words
  bool Opened = false;                 // false too when there is no word 1 or it names no regular file
  Configuration Values;
  bool ReadFailed = false;  // reading failed part way: Values hold what came before
  int CloseError = 0;       // the error number when closing it failed
};

// words: the command-line words after the program's name
// (door/command_line.h). Word 1 names the configuration file.
ConfigurationFile ReadConfigurationFile(const std::vector<std::string>& words);

// Whether the host is made for a caller on standard input and output: no
// local logon is asked for, and the sixth line, or a DOOR32.SYS, puts the
// caller there (door/caller_line.h). Anything wrong with the command line or
// the files gives false; TakeConfigurationAndCaller reports it.
bool CallerOnStandardIo(const ConfigurationFile& file);

// Takes the configuration into DoorSession, then either a local logon (the
// sysop types a name; nullptr) or gives the format of the board type, with
// the drop directory of the command line or line 2 in DoorSession.DropPath.
// Messages go to the local console; an error in the command line or the
// file ends the program (door::ProgramExit{kStartupFailed}).
const DropFormat* TakeConfiguration(const ConfigurationFile& file);

// TakeConfiguration, then the caller's details from the board's drop file
// and the line chosen for the caller into DoorSession, and the locked rate
// announced.
void TakeConfigurationAndCaller(const ConfigurationFile& file);

// Finds, opens and reads the format's files in the drop path (and, for PCB,
// the caller's record of USERS) and gives what its reader makes of them,
// a reading error included. A file not found or not opened is reported
// here and ends the program.
DropFileRead ReadDropFiles(const DropFormat& format, std::string_view dropPath);

// The file a name (a drop path and a file name) stands for: "\" read as
// "/", the name matched whatever its case (door::PathInAnyCase). Nothing
// when there is no such regular file; read access is not tested.
std::optional<std::filesystem::path> FindDropFile(std::string_view name);

}  // namespace door
