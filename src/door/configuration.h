// The command line and the door's configuration file: which board wrote the
// drop file and where it lies, the board's and the sysop's names and the
// locked port rate. Then either a local logon (the sysop types a name) or
// the drop-file reader of the board type. Messages go to the local console;
// an error ends the program (door::ProgramExit{0}). An optional sixth line
// names the caller's line; a five-line file works as it always did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace door {

// words: the command-line words after the program's name. Word 1 names the
// configuration file; a word 2 of "/L" (any case) makes a local logon.
void ReadConfiguration(const std::vector<std::string>& words);

// A sixth line that puts the caller on standard input and output: "STDIO"
// in any case.
bool NamesStandardIo(std::string_view callerLine);

// The same command line read quietly before start-up, so the host can be
// made for the caller's line: true when the configuration file names STDIO
// and no local logon is asked for. Anything wrong gives false; start-up
// reads the file again and reports it.
bool CallerOnStandardIo(const std::vector<std::string>& words);

}  // namespace door
