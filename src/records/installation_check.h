// The sysop's check of an installation: what is inconsistent in its data
// files, and what would end a visit in a run-time error or lose records.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/installation.h"

namespace records {

// Whether the user running the tool may write to an entry, which the game,
// run by the same user, must. The tool asks the system; tests answer for it.
using WriteTest = std::function<bool(const std::filesystem::path&)>;

// One line of text for every inconsistency, and for everything that would
// end a visit in a run-time error or lose records; none when all is well.
std::vector<std::string> CheckInstallation(const InstallationData& data, const WriteTest& writable);

}  // namespace records
