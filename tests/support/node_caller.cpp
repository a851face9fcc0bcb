#include "support/node_caller.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <numeric>
#include <string_view>

#include "support/file_bytes.h"

namespace support {

namespace fs = std::filesystem;

namespace {

// How long the door may take to answer a key with a screen, and to play a
// round (its animation runs some ten seconds on the real clock; a lock left
// by a killed node adds five more at each write).
constexpr int kScreenMs = 20000;
constexpr int kRoundMs = 60000;

constexpr const char* kRollPrompt = "[P]Zembrit or [S]top it :";
constexpr const char* kAnotherRound = "Play another round [Y/N] :";

// The configuration of the node and its drop file; the configuration's
// name, as the board passes it to the door.
std::string InstallNode(const fs::path& installation, const DoorSysCaller& caller) {
  const std::string node = "node" + std::to_string(caller.Node);
  Spit(installation / node / "door.sys", DoorSysText(caller));
  Spit(installation / (node + ".cfg"), "GAP\r\n" + node + "/\r\nTest Board\r\nPat Sysop\r\n0\r\nSTDIO\r\n");
  return node + ".cfg";
}

// The number after the label on the screen, with its thousands separators
// ("Round Total = 2,600"); -1 when the label is not there.
int NumberAfter(const std::string& screen, std::string_view label) {
  size_t at = screen.find(label);
  if (at == std::string::npos) return -1;
  int value = -1;
  for (size_t i = at + label.size(); i < screen.size(); ++i) {
    const char c = screen[i];
    if (c == ',') continue;
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
  }
  return value;
}

}  // namespace

NodeCaller::NodeCaller(const fs::path& installation, const DoorSysCaller& caller)
    : name_(caller.Name),
      node_(caller.Node),
      door_(installation, {InstallNode(installation, caller)}, PtyScreen::kCaller) {}

bool NodeCaller::Fail(const std::string& what) {
  if (killed_.load()) return false;
  failed_ = true;
  ADD_FAILURE() << "node " << node_ << " (" << name_ << "): " << what << "\nthe caller's screen:\n"
                << door_.ScreenText();
  return false;
}

bool NodeCaller::Answered(const std::string& keys, const std::string& text, int ms) {
  const size_t from = door_.Raw().size();
  door_.Type(keys);
  return door_.WaitForWritten(text, from, ms) || Fail("no \"" + text + "\" after typing \"" + keys + "\"");
}

bool NodeCaller::Shows(const std::string& text, int ms) {
  return door_.WaitFor(text, ms) || Fail("no \"" + text + "\" on the screen");
}

bool NodeCaller::ToMainMenu() {
  if (!Shows("PAUSE", kScreenMs) || !Answered(" ", "Play Zembrit", kScreenMs)) return false;
  phase_ = NodePhase::kMainMenu;
  return true;
}

bool NodeCaller::SetSecLevel(int level) {
  // Each answer is a screen drawn again, so the texts are looked for in what
  // comes after the key: the screen before may show the same menu.
  return Answered("S", "Quit to Main", kScreenMs) && Answered("S", "Enter new SecLevel, max. is 999 ", kScreenMs) &&
         Answered(std::to_string(level) + "\r", "Quit to Main", kScreenMs) && Answered("Q", "Play Zembrit", kScreenMs);
}

// The prompt of the round before stays on the screen a moment after the
// key, so the round is known to have begun from the stop dice rolling in
// what the door writes after it; from then on the screen tells.
bool NodeCaller::PlayRound(bool first) {
  if (!Answered(first ? "P" : "Y", "Rolling Stop Dice...", kScreenMs)) return false;
  ++started_;
  phase_ = NodePhase::kInRound;
  const int seen = door_.WaitForAny({kRollPrompt, kAnotherRound}, kRoundMs);
  if (seen < 0) return Fail("the first roll never ended");
  PlayedRound round;
  if (seen == 0) {
    // The total of five play dice: 100 to 3,000 in hundreds.
    round.Banked = NumberAfter(door_.Row(9), "Round Total = ");
    if (round.Banked < 100 || round.Banked > 3000 || round.Banked % 100 != 0) {
      return Fail("no round total to bank on row 9");
    }
    if (!Answered("S", "Adding totals...", kScreenMs) || !Shows(kAnotherRound, kRoundMs)) return false;
    round.ShownToday = NumberAfter(door_.Row(19), "Score Today: ");
  }
  rounds_.push_back(round);
  return true;
}

bool NodeCaller::PlayRounds(int rounds) {
  for (int r = 0; r < rounds; ++r) {
    if (!PlayRound(r == 0)) return false;
  }
  if (!Answered("N", "Quit to BBS", kScreenMs)) return false;
  phase_ = NodePhase::kClosingMenu;
  return true;
}

void NodeCaller::PressQuit() { door_.Type("Q"); }

int NodeCaller::EndOfVisit() {
  phase_ = NodePhase::kGone;
  if (!door_.WaitForOutput("Returning you to the board...", kScreenMs)) Fail("no closing credit");
  return door_.Wait(kScreenMs);
}

void NodeCaller::Kill() {
  killed_ = true;  // before the signal: the node's thread sees it once the door is gone
  kill(door_.Pid(), SIGKILL);
}

int NodeCaller::Reap() {
  phase_ = NodePhase::kGone;
  return door_.Wait(kScreenMs);
}

int NodeCaller::PointsBanked() const {
  return std::accumulate(rounds_.begin(), rounds_.end(), 0,
                         [](int sum, const PlayedRound& round) { return sum + round.Banked; });
}

}  // namespace support
