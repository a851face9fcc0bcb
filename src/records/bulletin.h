// The ANSI top-ten bulletin the board shows its callers, written at the end
// of every visit from the table in memory.
#pragma once

#include <string>

#include "records/record_layouts.h"

namespace records {

inline constexpr const char* kBulletinFile = "ZMB_TOP.ANS";

// The 25 lines of the bulletin for a table, CR LF after each.
std::string TopTenBulletin(const HighScoreTable& table);

void ShowWritingBulletins();
// Writes the bulletin of HighScores to a temporary file beside it and
// renames it over the old one, so a board never shows half a file.
void WriteTopTenBulletin();

}  // namespace records
