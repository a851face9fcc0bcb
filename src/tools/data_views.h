// The sysop's views of an installation's data: every record, as text for
// reading and as JSON for scripts. Every text in them is safe for a
// terminal: the files' texts come as their glyphs, paths cleaned.
#pragma once

#include <string>

#include "records/installation.h"

namespace tools {

std::string ShowText(const records::InstallationData& data);
std::string ShowJson(const records::InstallationData& data);

}  // namespace tools
