// The data files of an installation as a test reads them back after nodes
// played in it: the player file whole, the top ten and the bulletin those
// players give, no lock left and nothing that zembrit-data check finds; and
// the built zembrit-data run as a sysop runs it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "records/record_layouts.h"

namespace support {

// Every record of the player file at its own index and every name once
// (failures reported); the records as stored.
std::vector<records::PlayerRecord> ExpectWholePlayerFile(const std::filesystem::path& dir);

// The top ten the players give: ten places by TotalScore, best first; of
// equal scores the record nearer the end of the file ranks higher; the
// places left hold "No-One" with 0.
records::HighScoreTable TopTenOf(const std::vector<records::PlayerRecord>& players);
// The top ten as text, a place a line, for messages.
std::string Listed(const records::HighScoreTable& table);

void ExpectTopTenAndBulletinOf(const std::filesystem::path& dir, const std::vector<records::PlayerRecord>& players);

// One caller's visit as the files show it: the one player of this name
// with these rounds played, the bulletin there when the visit reached the
// game's own end, no lock left. The record as stored.
records::PlayerRecord ExpectOneVisit(const std::filesystem::path& dir, const std::string& name, int roundsPlayed,
                                     bool visitClosed);
void ExpectNoLockAndACleanCheck(const std::filesystem::path& dir);

// The stats record and the top ten as stored.
records::DailyStats StoredStatsOf(const std::filesystem::path& dir);
records::HighScoreTable StoredTopTenOf(const std::filesystem::path& dir);

struct DataToolRun {
  int Code = -1;  // the exit status; -1 when it did not exit
  std::string Out;
  std::string Err;
};

// The built zembrit-data with these arguments; any thread may run it.
DataToolRun RunZembritData(const std::vector<std::string>& args);

}  // namespace support
