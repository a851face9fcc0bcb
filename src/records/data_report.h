// The sysop's view of an installation's data directory: every record shown
// as text or JSON, and a check that lists what is inconsistent in the files.
// It only reads: files are opened read-only, nothing is created, the busy
// lock is neither taken nor looked at. A directory copied from a DOS
// installation works as it is: the directory and its files are found as the
// game finds them (records::OnDisk), so both read the same entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "records/record_layouts.h"

namespace records {

// The data directory or one data file as found below the installation.
struct FoundEntry {
  std::string Name;            // as the game spells it: "Zembrit.Dat"
  std::filesystem::path Path;  // the entry found; empty when there is none
  std::string Shown;           // "DATA/Zembrit.Dat" where the game looks, for messages
  uintmax_t Size = 0;
  std::vector<std::string> Others;  // further entries with the same name in another case, as shown
  std::string Misplaced;            // what stands there instead: "a FIFO"; empty when all is well
  bool Present() const { return !Path.empty(); }
  bool Usable() const { return Present() && Misplaced.empty(); }
};

// A torn tail of the player file that the game moved aside into a file of
// its own ("Zembrit.Dat.4860.torn"), for the sysop to look at.
struct SetAsideTail {
  std::string Shown;
  uintmax_t Size = 0;
};

struct InstallationData {
  std::filesystem::path Directory;
  FoundEntry DataDirectory;
  FoundEntry Bulletin;  // in the installation itself, beside data/
  FoundEntry PlayerFile;
  FoundEntry HighScoreFile;
  FoundEntry StatsFile;
  FoundEntry HallOfFameFile;
  std::vector<SetAsideTail> TornTails;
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

// Whether the user running the tool may write to an entry, which the game,
// run by the same user, must. The tool asks the system; tests answer for it.
using WriteTest = std::function<bool(const std::filesystem::path&)>;

// Reads every data file below directory/data; throws DataError. A data
// directory or data file that is not what it should be is noted, not read.
InstallationData ReadInstallation(const std::filesystem::path& directory);

std::string ShowText(const InstallationData& data);
std::string ShowJson(const InstallationData& data);
// One line of text for every inconsistency, and for everything that would
// end a visit in a run-time error or lose records; none when all is well.
std::vector<std::string> CheckInstallation(const InstallationData& data, const WriteTest& writable);

// The whole tool: args without the program's name. Returns the exit code:
// 0 done (check: nothing found), 1 check found something, 2 a usage error or
// data that could not be read.
int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err, const WriteTest& writable);

}  // namespace records
