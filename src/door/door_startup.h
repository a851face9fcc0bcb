// Bringing the door up before the game runs, and putting everything back
// once at the end of the program, whatever ended it.
#pragma once

#include <string>
#include <vector>

#include "door/startup_files.h"

namespace door {

// Reads the command line (the words after the program name), the
// configuration and the drop file, opens the caller's line, starts the
// caller's clock and lays out the local screen. Ends the program on an error.
// The configuration file is the one already read (the program reads it
// before it makes the host), or read here.
void DoorStartup(const ConfigurationFile& configuration);
void DoorStartup(const std::vector<std::string>& words);

// Runs once at program end after DoorStartup began: the closing credit for a
// caller still there, the line closed, the status rows erased. Later calls
// do nothing.
void DoorExitHandler();

void ResetDoorStartup();  // for tests

}  // namespace door
