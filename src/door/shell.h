// The sysop's Alt+D: the command processor on the sysop's terminal. The
// caller is told the sysop has dropped to DOS and waits; the bytes the caller
// types meanwhile stay on the line, to be read in order afterwards. Both
// screens are put back as they were.
#pragma once

namespace door {

void DosShell();

}  // namespace door
