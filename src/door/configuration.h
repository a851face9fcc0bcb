// The command line and the door's configuration file: which board wrote the
// drop file and where it lies, the board's and the sysop's names and the
// locked port rate. Then either a local logon (the sysop types a name) or
// the drop-file reader of the board type. Messages go to the local console;
// an error ends the program (door::ProgramExit{0}).
#pragma once

#include <string>
#include <vector>

namespace door {

// words: the command-line words after the program's name. Word 1 names the
// configuration file; a word 2 of "/L" (any case) makes a local logon.
void ReadConfiguration(const std::vector<std::string>& words);

}  // namespace door
