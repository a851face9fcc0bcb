// Running the sysop's command processor on the door's terminal.
#pragma once

#include <string>

namespace door::posix {

// The command processor to run: COMSPEC, else SHELL, else /bin/sh (an
// empty variable counts as none).
std::string CommandProcessor();

// Runs the program with no arguments and waits for it to end. A program
// that cannot be started ends at once. The terminal's foreground is given
// back to the door afterwards, in case the program kept it.
void RunAndWait(const std::string& program, int terminalFd);

}  // namespace door::posix
