// A caller at one node of a Linux board whose nodes share one door
// installation: the node's own drop-file directory with its DOOR.SYS and its
// own configuration, whose sixth line puts the caller on standard input and
// output, and the built door started in the installation on a
// pseudo-terminal of its own, the caller's terminal. The caller goes
// through the visit a step at a time as a person at the keyboard does, each
// step waiting for the door's answer on the screen.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "support/door_sys.h"
#include "support/pty_door.h"

namespace support {

// Where the caller is, for other threads to look at.
enum class NodePhase { kStarting, kMainMenu, kInRound, kClosingMenu, kGone };

// One round as the caller saw it.
struct PlayedRound {
  int Banked = 0;       // the round total the caller banked; 0 for a bust
  int ShownToday = -1;  // "Score Today" on the board right after banking; -1 for a bust
};

class NodeCaller {
 public:
  // Writes node<N>.cfg and node<N>/door.sys (N is caller.Node) into the
  // installation and starts the door there.
  NodeCaller(const std::filesystem::path& installation, const DoorSysCaller& caller);
  NodeCaller(const NodeCaller&) = delete;
  NodeCaller& operator=(const NodeCaller&) = delete;

  // The steps, taken by one thread at a time. Each gives false when the
  // door did not answer as it should; the failure is reported with the
  // caller's screen, unless the door was killed.
  bool ToMainMenu();  // from the title
  // From the main menu into the sysop menu, the new level entered, and back.
  bool SetSecLevel(int level);
  // From the main menu: each round banked after its first roll (unless it
  // busts), another one while there are rounds left, then the closing menu.
  bool PlayRounds(int rounds);
  void PressQuit();  // at the closing menu
  // The closing credit, then the door's exit status (-1 when it is still
  // running after the wait).
  int EndOfVisit();

  // SIGKILL from any thread; the node's own steps then stop quietly.
  void Kill();
  bool Killed() const { return killed_.load(); }
  // The exit status of a killed door, once it is gone.
  int Reap();

  NodePhase Phase() const { return phase_.load(); }
  // A step found the door not answering as it should (reported already).
  bool Failed() const { return failed_.load(); }
  const std::string& Name() const { return name_; }
  int Node() const { return node_; }
  // Rounds the door started (the stop dice rolled), whatever became of them.
  int RoundsStarted() const { return started_; }
  const std::vector<PlayedRound>& Rounds() const { return rounds_; }
  int PointsBanked() const;

 private:
  bool Fail(const std::string& what);
  // Types the keys and waits until the text is among what the door writes
  // after them.
  bool Answered(const std::string& keys, const std::string& text, int ms);
  bool Shows(const std::string& text, int ms);
  bool PlayRound(bool first);

  std::string name_;
  int node_;
  PtyDoor door_;
  std::atomic<NodePhase> phase_{NodePhase::kStarting};
  std::atomic<bool> killed_{false};
  std::atomic<bool> failed_{false};
  int started_ = 0;
  std::vector<PlayedRound> rounds_;
};

}  // namespace support
