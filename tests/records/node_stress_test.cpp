// Several nodes of one board on one data directory at once: real processes,
// each on a headless host whose waits really sleep, adding players, finding
// them again and writing their scores and the stats record, all through the
// lock. Afterwards the files must hold every record whole, at its own index,
// each name once, every score as its own node last wrote it, and no lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door/door_session.h"
#include "door/host/posix_host.h"
#include "door/program_end.h"
#include "records/busy_lock.h"
#include "records/daily_stats.h"
#include "records/data_files.h"
#include "records/player_file.h"
#include "records/record_layouts.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

namespace records {
namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 8;
constexpr int kOwnPlayers = 12;
constexpr int kVisits = 10;        // each own player is found and scored this often
constexpr int kSharedPlayers = 5;  // names every node adds at about the same time

std::string OwnName(int node, int player) {
  return "Node " + std::to_string(node) + " Player " + std::to_string(player);
}
std::string SharedName(int player) { return "Everybody's Player " + std::to_string(player); }
int32_t Points(int node, int player) { return 100 * (node + 1) + player; }

// What went wrong in a node, on its standard error; the exit status says it.
int Fail(int node, const std::string& what) {
  std::fprintf(stderr, "node %d: %s\n", node, what.c_str());
  return 1;
}

void WriteNodeStats(int node, int16_t serial) {
  // Every field tells which node wrote it, so a record mixed from two
  // writes shows.
  Daily.Stats.TodayHighName.Assign("Node " + std::to_string(node));
  Daily.Stats.TurnsPerDay = static_cast<int16_t>(node);
  Daily.Stats.SysopLevel = serial;
  Daily.Stats.TodayHighScore = Real6::FromValue(node * 1000.0 + serial);
  WriteStats(Daily.Stats);
}

bool FindSharedPlayer(int player) {
  door::DoorSession.UserName = SharedName(player);
  FindOrAddPlayer();
  return SameName(Players.CurrentPlayer.Name.Text(), door::DoorSession.UserName);
}

// One node's session: its own players visit kVisits times in a shuffled
// order, each visit finding the player, checking the score this node last
// wrote and writing a higher one; now and then the stats record and a
// player every node adds.
int NodeWork(int node) {
  std::mt19937 random(static_cast<unsigned>(node) * 7919u + 1u);
  std::vector<int> order;
  for (int visit = 0; visit < kVisits; ++visit) {
    for (int player = 0; player < kOwnPlayers; ++player) order.push_back(player);
  }
  std::shuffle(order.begin(), order.end(), random);
  for (int player = 0; player < kSharedPlayers; ++player) {  // every node at once
    if (!FindSharedPlayer(player)) return Fail(node, "a shared player was not found");
  }
  std::map<int, int> visits;
  int16_t serial = 0;
  for (size_t step = 0; step < order.size(); ++step) {
    const int player = order[step];
    const std::string name = OwnName(node, player);
    door::DoorSession.UserName = name;
    FindOrAddPlayer();
    PlayerRecord& current = Players.CurrentPlayer;
    if (current.Name.Text() != name) return Fail(node, "found " + current.Name.Text() + " for " + name);
    const double expected = static_cast<double>(visits[player]) * Points(node, player);
    if (current.TotalScore.Value() != expected) return Fail(node, name + " lost its score");
    current.TotalScore = AddPoints(current.TotalScore, Points(node, player));
    WritePlayer(current);
    ++visits[player];
    if (step % 4 == 0) WriteNodeStats(node, ++serial);
    if (step % 8 == 0 && !FindSharedPlayer(static_cast<int>(step / 8) % kSharedPlayers)) {
      return Fail(node, "a shared player was not found");
    }
  }
  return 0;
}

// A child process: a headless host on /dev/null, then the work once the
// parent says go (closes the pipe), so the nodes start together.
int RunNode(int node, int goFd) {
  alarm(60);  // a node that hangs fails the test instead of holding it
  int null = open("/dev/null", O_RDWR);
  if (null < 0) return Fail(node, "no /dev/null");
  int status = 0;
  try {
    door::PosixHost host(null, null, null);
    door::UseHost(host);
    door::ResetDoorSession();
    ResetPlayerFile();
    ResetDailyStats();
    char go;
    while (read(goFd, &go, 1) > 0) {
    }
    status = NodeWork(node);
  } catch (const door::RunTimeError& error) {
    status = Fail(node, "run-time error " + std::to_string(error.Code) + " " + error.What);
  } catch (const door::ProgramExit& exit) {
    status = Fail(node, "program exit " + std::to_string(exit.Code));
  } catch (const std::exception& error) {
    status = Fail(node, error.what());
  }
  return status;
}

using support::Slurp;

class NodeStressTest : public ::testing::Test {
 protected:
  NodeStressTest() {
    fs::create_directory("data");
    std::ofstream(kStatsFile, std::ios::binary).write(std::string(kDailyStatsSize, '\0').data(), kDailyStatsSize);
  }
  // Starts the nodes together; true when every one ended well.
  bool RunNodes() {
    int go[2];
    if (pipe(go) != 0) return false;
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int node = 0; node < kNodes; ++node) {
      pid_t child = fork();
      if (child == 0) {
        close(go[1]);
        _exit(RunNode(node, go[0]));
      }
      if (child > 0) children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    bool allWell = children.size() == kNodes;
    for (pid_t child : children) {
      int status = 0;
      if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "a node failed, status " << status;
        allWell = false;
      }
    }
    return allWell;
  }

  support::ScratchDir scratch_{support::Enter::Yes};
};

TEST_F(NodeStressTest, EveryRecordWholeAtItsIndexAndEachNameOnce) {
  ASSERT_TRUE(RunNodes());
  EXPECT_FALSE(fs::exists(kBusyFile));

  const std::string file = Slurp(kPlayerFile);
  ASSERT_EQ(file.size() % kPlayerRecordSize, 0u);
  ASSERT_EQ(file.size() / kPlayerRecordSize, size_t{kNodes * kOwnPlayers + kSharedPlayers});
  std::set<std::string> names;
  for (size_t index = 0; index * kPlayerRecordSize < file.size(); ++index) {
    PlayerRecord record;
    std::array<uint8_t, kPlayerRecordSize> bytes;
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(index * kPlayerRecordSize);
    std::copy_n(start, kPlayerRecordSize, bytes.begin());
    Decode(bytes, record);
    EXPECT_EQ(record.RecordIndex, static_cast<int32_t>(index));
    EXPECT_EQ(record.LastPlayed.Text(), "Never");
    EXPECT_TRUE(names.insert(record.Name.Text()).second) << record.Name.Text() << " twice";
    for (int node = 0; node < kNodes; ++node) {
      for (int player = 0; player < kOwnPlayers; ++player) {
        if (record.Name.Text() == OwnName(node, player)) {
          EXPECT_EQ(record.TotalScore.Value(), double{kVisits} * Points(node, player)) << record.Name.Text();
        }
      }
    }
  }
  for (int player = 0; player < kSharedPlayers; ++player) EXPECT_EQ(names.count(SharedName(player)), 1u);

  const std::string stats = Slurp(kStatsFile);
  ASSERT_EQ(stats.size(), kDailyStatsSize);
  DailyStats written;
  std::array<uint8_t, kDailyStatsSize> bytes;
  std::copy(stats.begin(), stats.end(), bytes.begin());
  Decode(bytes, written);
  EXPECT_EQ(written.TodayHighName.Text(), "Node " + std::to_string(written.TurnsPerDay));
  EXPECT_EQ(written.TodayHighScore.Value(), written.TurnsPerDay * 1000.0 + written.SysopLevel);
}

}  // namespace
}  // namespace records
