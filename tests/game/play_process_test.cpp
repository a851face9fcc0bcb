// The built program played as the sysop plays it from scripts/play.sh: a
// local logon in a copy of the demo installation, on a pseudo-terminal that
// stands in for the console, through one round to the farewell, and the
// files it leaves in the installation.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A copy of examples/, as scripts/play.sh makes it under build/demo.
fs::path MakeDemo() {
  fs::path dir = fs::temp_directory_path() / ("zembrit-play-" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(fs::path(ZEMBRIT_SOURCE_DIR) / "examples", dir, fs::copy_options::recursive);
  return dir;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The door on an 80 x 25 pseudo-terminal, what it draws followed by libvterm.
class PtyDoor {
 public:
  PtyDoor(const fs::path& dir, std::vector<std::string> args) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(ZEMBRIT_BINARY)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      setenv("TERM", "xterm", 1);
      execv(ZEMBRIT_BINARY, argv.data());
      _exit(127);
    }
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~PtyDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    vterm_free(vt_);
  }
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Follows the screen until one of the texts shows; its index, or -1 when
  // the time runs out.
  int WaitForAny(const std::vector<std::string>& texts, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      std::string screen = ScreenText();
      for (size_t i = 0; i < texts.size(); ++i) {
        if (screen.find(texts[i]) != std::string::npos) return static_cast<int>(i);
      }
      if (Clock::now() >= until) return -1;
      Pump(50);
    }
  }
  bool WaitFor(const std::string& text, int ms = 10000) { return WaitForAny({text}, ms) == 0; }

  void Pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
  }
  // A row as text; a character beyond ASCII shows as '#'.
  std::string Row(int row) {
    std::string text;
    for (int col = 0; col < 80; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
      uint32_t c = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      text += c < 128 ? static_cast<char>(c) : '#';
    }
    return text;
  }
  std::string ScreenText() {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += Row(row) + "\n";
    return all;
  }
  // The exit status once the door has ended, or -1.
  int Wait(int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        Pump(0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      Pump(50);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// A round takes its animation time on the real clock: some ten seconds.
constexpr int kRoundMs = 30000;

TEST(PlayProcess, ALocalLogonPlaysARoundAndLeavesItsFilesInTheInstallation) {
  fs::path dir = MakeDemo();
  {
    PtyDoor door(dir, {"zembrit.cfg", "/L"});
    ASSERT_TRUE(door.WaitFor("Please enter your name: "));
    door.Type("Sysop Pat\r");
    ASSERT_TRUE(door.WaitFor("v1.1")) << door.ScreenText();  // the title screen
    door.Type(" ");
    ASSERT_TRUE(door.WaitFor("Play Zembrit")) << door.ScreenText();
    EXPECT_NE(door.ScreenText().find("Sysop Menu"), std::string::npos);  // the sysop at the console
    door.Type("p");

    int seen = door.WaitForAny({"Zembrit or [S]top it :", "Play another round"}, kRoundMs);
    ASSERT_NE(seen, -1) << door.ScreenText();
    EXPECT_NE(door.Row(18).find("Round 1 of 10"), std::string::npos) << door.ScreenText();
    EXPECT_NE(door.Row(23).find("Sysop Pat"), std::string::npos);
    if (seen == 0) door.Type("S");  // not busted: bank it
    ASSERT_TRUE(door.WaitFor("Play another round", kRoundMs)) << door.ScreenText();
    door.Type("N");
    ASSERT_TRUE(door.WaitFor("Quit to BBS")) << door.ScreenText();
    door.Type("Q");
    ASSERT_TRUE(door.WaitFor("Compiled")) << door.ScreenText();
    EXPECT_NE(door.ScreenText().find("09/30/94"), std::string::npos);
    EXPECT_EQ(door.Wait(10000), 0);
  }

  // The caller's record: record 0, named as typed, one round of ten played.
  std::string players = Slurp(dir / "data" / "Zembrit.Dat");
  ASSERT_EQ(players.size(), 162u);
  EXPECT_EQ(players.substr(4, 10), "\x09Sysop Pat");
  EXPECT_EQ(players.substr(47, 4), std::string("\x01\x00\x0a\x00", 4));
  EXPECT_EQ(Slurp(dir / "data" / "Stats.Dat").size(), 391u);
  EXPECT_EQ(Slurp(dir / "data" / "HighScor.Dat").size(), 470u);
  EXPECT_EQ(Slurp(dir / "data" / "HallFame.Dat").size(), 548u);
  EXPECT_FALSE(fs::exists(dir / "data" / "busy.$$$"));
  std::string bulletin = Slurp(dir / "ZMB_TOP.ANS");
  EXPECT_NE(bulletin.find("Zembrit!  Top Te"), std::string::npos);
  EXPECT_TRUE(bulletin.ends_with("\x1b[0m\x1b[255D\r\n"));
  // The demo in the source tree is left as it was.
  EXPECT_FALSE(fs::exists(fs::path(ZEMBRIT_SOURCE_DIR) / "examples" / "data"));
  EXPECT_FALSE(fs::exists(fs::path(ZEMBRIT_SOURCE_DIR) / "examples" / "ZMB_TOP.ANS"));
  fs::remove_all(dir);
}

}  // namespace
