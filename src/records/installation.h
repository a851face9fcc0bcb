// An installation's data directory as the sysop's tool reads it: the data
// directory and the data files, found as the game finds them
// (records::OnDisk) so that both read the same entries, and every record in
// them. A directory copied from a DOS installation works as it is. It only
// reads: files are opened read-only, nothing is created, the busy lock is
// neither taken nor looked at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// Reads every data file below directory/data; throws DataError. A data
// directory or data file that is not what it should be is noted, not read.
InstallationData ReadInstallation(const std::filesystem::path& directory);

}  // namespace records
