// The sysop's Alt+D: the command processor on the sysop's terminal.
#pragma once

namespace door {

void DosShell();

}  // namespace door
