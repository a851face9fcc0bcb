// The built program, run as a board runs it: on a pseudo-terminal standing
// in for the sysop's console, and with no terminal at all.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An installation in a scratch directory: the configuration and a DOOR.SYS.
fs::path MakeInstallation(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("zembrit-process-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "drop");
  std::ofstream(dir / "zembrit.cfg", std::ios::binary) << "GAP\r\ndrop/\r\nTest Board\r\nPat\r\n0\r\n";
  std::ofstream drop(dir / "drop" / "door.sys", std::ios::binary);
  const char* lines[] = {"COM0:", "0", "8", "1", "Y", "Y", "Y", "Y", "Y", "Dana Whitfield",
                         "Tucson, AZ", "602-555-0110", "", "", "30", "", "", "", "45", "GR"};
  for (const char* line : lines) drop << line << "\r\n";
  return dir;
}

// The door on a pseudo-terminal of 80 x 25, its screen followed by libvterm.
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

  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Reads what the door draws until the text shows on screen or the time runs out.
  bool WaitFor(const std::string& text, int ms = 5000) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      if (ScreenText().find(text) != std::string::npos || raw_.find(text) != std::string::npos) return true;
      Pump(50);
    }
    return false;
  }
  void Pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;
    raw_.append(buf, static_cast<size_t>(n));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
  }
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
  int Wait(int ms = 8000) {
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
  termios Modes() {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  const std::string& Raw() const { return raw_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

TEST(ZembritProcess, LocalLogonOnATerminalEndsWithTheQuitKey) {
  fs::path dir = MakeInstallation("local");
  PtyDoor door(dir, {"zembrit.cfg", "/L"});
  ASSERT_TRUE(door.WaitFor("Please enter your name: "));
  termios before = door.Modes();
  door.Type("Sysop Pat\r");
  ASSERT_TRUE(door.WaitFor("Time Left : 60")) << door.ScreenText();
  EXPECT_EQ(door.Row(24).substr(0, 11), " Sysop Pat ");
  EXPECT_NE(door.Row(24).find("Zembrit  v1.1"), std::string::npos);
  EXPECT_NE(door.Row(25).find("(LOCAL)"), std::string::npos);
  door.Type("\x1b[H");  // Home: the sysop's key reminder
  ASSERT_TRUE(door.WaitFor("[F9] Quit Door")) << door.ScreenText();
  door.Type("\x1b[20~");  // F9
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_TRUE(SameModes(before, door.Modes()));  // the terminal is back in its own modes
  EXPECT_NE(door.Raw().find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(door.Raw().find("\x1b[?1049l"), std::string::npos);
  fs::remove_all(dir);
}

TEST(ZembritProcess, ReadsTheDropFileAndEndsOnTheQuitKey) {
  fs::path dir = MakeInstallation("dropfile");
  PtyDoor door(dir, {"zembrit.cfg"});
  ASSERT_TRUE(door.WaitFor("Dana Whitfield")) << door.ScreenText();
  EXPECT_NE(door.Row(25).find("Security Level: 30"), std::string::npos);
  door.Type("\x1b[20~");  // F9
  EXPECT_EQ(door.Wait(), 0);
  fs::remove_all(dir);
}

TEST(ZembritProcess, TerminationSignalEndsTheVisitAndRestoresTheTerminal) {
  fs::path dir = MakeInstallation("signal");
  PtyDoor door(dir, {"zembrit.cfg"});
  termios before = door.Modes();
  ASSERT_TRUE(door.WaitFor("Dana Whitfield"));
  kill(door.Pid(), SIGTERM);
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_TRUE(SameModes(before, door.Modes()));
  fs::remove_all(dir);
}

// Runs the program with standard input, output and error on pipes.
struct PipeRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

PipeRun RunOnPipes(const fs::path& dir, std::vector<std::string> args) {
  int out[2], err[2], in[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  EXPECT_EQ(pipe(in), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(in[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(ZEMBRIT_BINARY)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ZEMBRIT_BINARY, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(in[0]);
  close(in[1]);
  PipeRun run;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) run.Err.append(buf, static_cast<size_t>(n));
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.Out.append(buf, static_cast<size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(out[0]);
  close(err[0]);
  return run;
}

TEST(ZembritProcess, StartupErrorsGoToStandardErrorWithoutATerminal) {
  fs::path dir = MakeInstallation("errors");
  PipeRun missing = RunOnPipes(dir, {});
  EXPECT_EQ(missing.Status, 0);
  EXPECT_EQ(missing.Err, "\a\a\u25A0 ERROR: Config file name not specified on command line!\n");
  EXPECT_EQ(missing.Out, "");

  fs::remove(dir / "drop" / "door.sys");
  PipeRun noDrop = RunOnPipes(dir, {"zembrit.cfg"});
  EXPECT_EQ(noDrop.Status, 0);
  EXPECT_EQ(noDrop.Err, "\a\a\u25A0 ERROR: drop/DOOR.SYS not found!\n");
  fs::remove_all(dir);
}

TEST(ZembritProcess, LocalLogonWithNoInputLeft) {
  fs::path dir = MakeInstallation("eof");
  PipeRun run = RunOnPipes(dir, {"zembrit.cfg", "/L"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Err.find("Please enter your name: "), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
