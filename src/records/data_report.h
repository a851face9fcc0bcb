// The sysop's view of an installation's data directory: every record shown
// as text or JSON, and a check that lists what is inconsistent in the files.
// It only reads: files are opened read-only, nothing is created, the busy
// lock is neither taken nor looked at. A directory copied from a DOS
// installation works as it is: file names are found in any letter case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "records/record_layouts.h"

namespace records {

// One data file as found below the installation directory.
struct FoundFile {
  std::string Name;            // as the game spells it: "Zembrit.Dat"
  std::filesystem::path Path;  // the entry found; empty when there is none
  std::string Shown;           // "data/Zembrit.Dat" as found, for messages
  uintmax_t Size = 0;
  std::vector<std::string> Others;  // further entries with the same name in another case
  bool Present() const { return !Path.empty(); }
};

struct InstallationData {
  std::filesystem::path Directory;
  FoundFile PlayerFile;
  FoundFile HighScoreFile;
  FoundFile StatsFile;
  FoundFile HallOfFameFile;
  std::vector<PlayerRecord> Players;         // every whole record, in file order
  std::optional<HighScoreTable> HighScores;  // the first record, when there is one
  std::optional<DailyStats> Stats;
  std::optional<HallOfFame> Champions;
};

// Why the data could not be read at all: a missing or unreadable directory,
// or a data file that is there but cannot be read.
struct DataError {
  std::string Message;
};

// Reads every data file below directory/data; throws DataError.
InstallationData ReadInstallation(const std::filesystem::path& directory);

std::string ShowText(const InstallationData& data);
std::string ShowJson(const InstallationData& data);
// One line of text for every inconsistency; none when the files agree.
std::vector<std::string> CheckInstallation(const InstallationData& data);

// The whole tool: args without the program's name. Returns the exit code:
// 0 done (check: nothing found), 1 check found something, 2 a usage error or
// data that could not be read.
int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace records
