// zembrit-data's command line: show [--json] [DIR] and check [DIR] over the
// installation in DIR, the current directory by default.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "records/installation_check.h"

namespace tools {

// The whole tool: args without the program's name. Returns the exit code:
// 0 done (check: nothing found), 1 check found something, 2 a usage error or
// data that could not be read.
int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const records::WriteTest& writable);

}  // namespace tools
