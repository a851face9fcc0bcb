// The built door with a remote caller: on a pseudo-terminal pair standing in
// for a null-modem cable (the sixth configuration line names the door's
// end), and on standard input and output, over pipes and over a
// pseudo-terminal as a Linux board hands it over. The caller's side plays
// the visit and reads what its terminal shows.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "door/host/posix_exact_rate.h"
#include "support/caller_terminal.h"
#include "support/exec_program.h"
#include "support/file_bytes.h"
#include "support/played_data.h"
#include "support/pty_door.h"
#include "support/scratch_dir.h"
#include "support/screen_wait.h"
#include "support/stored_records.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using support::Slurp;

constexpr int kScreenMs = 10000;
constexpr int kRoundMs = 30000;  // a round's animation runs on the real clock

// The caller's end of the line: what arrives is followed on a terminal of
// the caller's own; keys go the other way.
class Caller {
 public:
  Caller(int fromDoor, int toDoor) : in_(fromDoor), out_(toDoor) {}
  ~Caller() { HangUp(); }
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  void Type(const std::string& keys) {
    ASSERT_EQ(write(out_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Follows the screen until one of the texts shows; its index, or -1.
  int WaitForAny(const std::vector<std::string>& texts, int ms) {
    return support::WaitForAnyShown(
        texts, ms, [&] { return screen_.Text(); },
        [&](int wait) {
          if (ended_) return false;
          Pump(wait);
          return true;
        });
  }
  bool WaitFor(const std::string& text, int ms = kScreenMs) { return WaitForAny({text}, ms) == 0; }

  // Follows the line until these bytes arrive; false when they do not.
  bool WaitForBytes(const std::string& bytes, int ms = kScreenMs) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (raw_.find(bytes) == std::string::npos) {
      if (Clock::now() >= until || ended_) return false;
      Pump(50);
    }
    return true;
  }

  // What arrives until the line has been quiet for ms.
  std::string TakeUntilQuiet(int ms) {
    size_t before = raw_.size();
    while (Pump(ms)) {
    }
    return raw_.substr(before);
  }

  // Closes the caller's end(s): the modem hangs up, the pipes break.
  void HangUp() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0 && out_ != in_) close(out_);
    in_ = out_ = -1;
  }
  void CloseKeys() {  // the caller's side of standard input only
    if (out_ != in_) close(out_);
    out_ = -1;
  }

  // Takes in what arrives within ms; false when nothing did.
  bool Pump(int ms) {
    if (in_ < 0 || ended_) return false;
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(in_, buffer, sizeof buffer);
    if (n <= 0) {
      ended_ = true;  // the door's side is closed
      return false;
    }
    raw_.append(buffer, static_cast<size_t>(n));
    screen_.Receive(std::string_view(buffer, static_cast<size_t>(n)));
    return true;
  }

  std::string Row(int row) const { return screen_.Row(row); }
  std::string Text() const { return screen_.Text(); }
  const std::string& Raw() const { return raw_; }

 private:
  int in_;
  int out_;
  bool ended_ = false;
  std::string raw_;
  support::CallerTerminal screen_{support::TerminalOptions{.SavesCursor = true}};
};

// A door started by the test, waited for and killed if it lingers.
class DoorChild {
 public:
  explicit DoorChild(pid_t pid) : pid_(pid) {}
  ~DoorChild() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }

  // The exit status, taking in what the caller is sent meanwhile; -1 when
  // the door is still running after ms.
  int Wait(Caller& caller, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (caller.Pump(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (!caller.Pump(50)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_;
  bool exited_ = false;
};

[[noreturn]] void ExecDoor(const fs::path& dir, std::vector<std::string> args) {
  setenv("TERM", "xterm", 1);
  support::ExecDoor(dir, std::move(args));
}

// An installation: the configuration with its sixth line, a DOOR.SYS.
class CallerLine : public ::testing::Test {
 protected:
  void Install(const std::string& lineSix, const std::string& port, const std::string& baud,
               const std::string& lockedRate = "0", const std::string& lineSeven = "") {
    fs::create_directories(dir / "drop");
    support::Spit(dir / "zembrit.cfg", "GAP\r\ndrop/\r\nTest Board\r\nPat\r\n" + lockedRate + "\r\n" + lineSix +
                                           "\r\n" + lineSeven + "\r\n");
    std::string drop;
    for (const std::string& line : {port,
                                    baud,
                                    std::string("8"),
                                    std::string("1"),
                                    std::string("Y"),
                                    std::string("Y"),
                                    std::string("Y"),
                                    std::string("Y"),
                                    std::string("Y"),
                                    std::string("Ralph Example"),
                                    std::string("Springfield, OR"),
                                    std::string("541-555-0142"),
                                    std::string(),
                                    std::string(),
                                    std::string("30"),
                                    std::string(),
                                    std::string(),
                                    std::string(),
                                    std::string("45"),
                                    std::string("GR")}) {
      drop += line + "\r\n";
    }
    support::Spit(dir / "drop" / "door.sys", drop);
  }

  // The door with standard input, output and error on pipes: the caller
  // holds the far ends of the first two, Console() reads the third.
  void StartOnPipes() {
    int toDoor[2], fromDoor[2], err[2];
    ASSERT_EQ(pipe(toDoor), 0);
    ASSERT_EQ(pipe(fromDoor), 0);
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(toDoor[0], 0);
      dup2(fromDoor[1], 1);
      dup2(err[1], 2);
      for (int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1], err[0], err[1]}) close(fd);
      ExecDoor(dir, {"zembrit.cfg"});
    }
    door_ = std::make_unique<DoorChild>(pid);
    close(toDoor[0]);
    close(fromDoor[1]);
    close(err[1]);
    console_ = err[0];
    caller_ = std::make_unique<Caller>(fromDoor[0], toDoor[1]);
  }

  // What the door wrote on standard error, to its end.
  std::string Console() {
    std::string console;
    char buffer[1024];
    for (ssize_t n; (n = read(console_, buffer, sizeof buffer)) > 0;) console.append(buffer, static_cast<size_t>(n));
    return console;
  }

  void TearDown() override {
    if (console_ >= 0) close(console_);
  }

  // The caller's record, and the end of the visit as the files show it.
  void ExpectRecordOf(int roundsPlayed, bool visitClosed) {
    support::ExpectOneVisit(dir, "Ralph Example", roundsPlayed, visitClosed);
  }

  support::ScratchDir scratch_;
  const fs::path dir = scratch_.Path();
  std::unique_ptr<DoorChild> door_;
  std::unique_ptr<Caller> caller_;
  int console_ = -1;
};

// A null-modem cable: the test holds the master, the door opens the slave.
class Cable {
 public:
  Cable() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);  // the door must not hold the caller's end
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) ADD_FAILURE() << "no pseudo-terminal";
    path_ = ptsname(master_);
  }
  int Master() const { return master_; }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

TEST_F(CallerLine, ACallerOnASerialLineHoldsTheOutputAndHangsUpInARound) {
  Cable cable;
  Install(cable.Path(), "COM1:", "38400");
  support::PtyDoor sysop(dir, {"zembrit.cfg"});
  termios sysopModes = sysop.Modes();
  Caller caller(cable.Master(), cable.Master());

  ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text();            // the title screen
  ASSERT_TRUE(sysop.WaitForOutput("v1.1")) << sysop.ScreenText();  // mirrored locally
  caller.Type(" ");
  ASSERT_TRUE(caller.WaitFor("Play Zembrit")) << caller.Text();
  EXPECT_EQ(caller.Text().find("Sysop Menu"), std::string::npos);
  EXPECT_EQ(caller.Raw().find("Time Left :"), std::string::npos);  // the status line is the sysop's
  caller.TakeUntilQuiet(300);

  // Ctrl-S right behind the key: not a byte more until Ctrl-Q.
  caller.Type("p\x13");
  EXPECT_EQ(caller.TakeUntilQuiet(1000), "");
  caller.Type("\x11");
  int seen = caller.WaitForAny({"Zembrit or [S]top it :", "Play another round"}, kRoundMs);
  ASSERT_NE(seen, -1) << caller.Text();
  EXPECT_NE(caller.Row(18).find("Round 1 of 10"), std::string::npos) << caller.Text();

  // The caller presses on (or plays another round) and hangs up as the dice
  // roll.
  caller.TakeUntilQuiet(300);
  caller.Type(seen == 0 ? "P" : "Y");
  ASSERT_TRUE(caller.Pump(kScreenMs));  // the door took the key and answers
  caller.HangUp();
  EXPECT_EQ(sysop.Wait(kRoundMs), 0);
  EXPECT_NE(sysop.Raw().find("Loss of Carrier Detected!"), std::string::npos);
  EXPECT_TRUE(SameModes(sysopModes, sysop.Modes()));
  ExpectRecordOf(seen == 0 ? 1 : 2, false);
}

// A modem's rate that has no standard setting, with the rate not locked:
// the line runs at it, and the sysop's status line shows it. The 14400 is
// a real board's DOOR.SYS.
TEST_F(CallerLine, AModemsRateWithoutAStandardSettingRuns) {
  struct Case {
    int32_t Rate;
    fs::path DropFile;  // from the shared drop files; else one of the test's own
  };
  const Case cases[] = {{14400, fs::path(ZEMBRIT_DROPFILE_CORPUS) / "DOOR.SYS" / "wwiv59_remote.sys"}, {33600, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rate);
    Cable cable;
    Install(cable.Path(), "COM1:", std::to_string(c.Rate));
    if (!c.DropFile.empty()) {
      fs::copy_file(c.DropFile, dir / "drop" / "door.sys", fs::copy_options::overwrite_existing);
    }
    support::PtyDoor sysop(dir, {"zembrit.cfg"});
    Caller caller(cable.Master(), cable.Master());
    ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text() << sysop.Raw();
    const std::string shown = "(" + std::to_string(c.Rate) + ")";
    ASSERT_TRUE(sysop.WaitForOutput(shown)) << sysop.ScreenText();
    EXPECT_NE(sysop.Row(25).find(shown), std::string::npos) << sysop.ScreenText();
    EXPECT_EQ(door::ExactRateOf(cable.Master()), c.Rate);
    sysop.Type("\x1b[20~");  // F9
    EXPECT_EQ(sysop.Wait(kScreenMs), 0);
  }
}

// A caller who hangs up at the menu is let go at once: the hang-up wakes
// the door's wait for a key, which otherwise sleeps for most of a minute.
TEST_F(CallerLine, AHangUpWhileTheDoorWaitsForAKeyEndsTheVisitAtOnce) {
  Cable cable;
  Install(cable.Path(), "COM1:", "38400");
  support::PtyDoor sysop(dir, {"zembrit.cfg"});
  Caller caller(cable.Master(), cable.Master());
  ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text();
  caller.Type(" ");
  ASSERT_TRUE(caller.WaitFor("Play Zembrit")) << caller.Text();
  caller.TakeUntilQuiet(300);
  caller.HangUp();
  EXPECT_EQ(sysop.Wait(kScreenMs), 0);
  EXPECT_NE(sysop.Raw().find("Loss of Carrier Detected!"), std::string::npos);
  ExpectRecordOf(0, false);
}

// A caller whose board says "no ANSI" waits at the notice's pause when the
// sysop opens a chat with F10: the door asks the caller's terminal whether it
// takes ANSI after all. A terminal that answers gets the split screen, a
// silent one the line chat after the wait; ESC from the sysop ends either.
TEST_F(CallerLine, TheSysopsChatProbesTheCallersTerminal) {
  for (bool answers : {true, false}) {
    Cable cable;
    Install(cable.Path(), "COM1:", "38400");
    std::string drop = Slurp(dir / "drop" / "door.sys");
    drop.replace(drop.rfind("GR\r\n"), 4, "NG\r\n");
    support::Spit(dir / "drop" / "door.sys", drop);
    support::PtyDoor sysop(dir, {"zembrit.cfg"});
    Caller caller(cable.Master(), cable.Master());
    ASSERT_TRUE(caller.WaitFor("MUST have Ansi")) << caller.Text();
    caller.TakeUntilQuiet(300);

    sysop.Type("\x1b[21~");  // F10
    bool probed = false;
    for (int i = 0; i < 100 && !probed; ++i) {
      probed = caller.Raw().find("\x1b[6n") != std::string::npos;
      if (!probed) caller.Pump(50);
    }
    ASSERT_TRUE(probed) << "no probe; the sysop sees:\n" << sysop.ScreenText();
    if (answers) caller.Type("\x1b[1;1R");
    ASSERT_TRUE(caller.WaitFor(answers ? "Chat Mode" : "Chat mode entered", 8000)) << caller.Text();
    sysop.Type("hi");
    ASSERT_TRUE(caller.WaitFor("hi")) << caller.Text();
    sysop.Type("\x1b");  // ESC alone ends the chat
    if (!answers) {
      ASSERT_TRUE(caller.WaitFor("Chat mode ended")) << caller.Text();
    }
    caller.TakeUntilQuiet(300);
    sysop.Type("\x1b[20~");  // F9
    EXPECT_EQ(sysop.Wait(kRoundMs), 0);
  }
}

// A caller who hangs up in the split-screen chat while nobody types is let
// go at once, not when the sysop next presses a key.
TEST_F(CallerLine, AHangUpInTheChatEndsTheVisit) {
  Cable cable;
  Install(cable.Path(), "COM1:", "38400");
  support::PtyDoor sysop(dir, {"zembrit.cfg"});
  Caller caller(cable.Master(), cable.Master());
  ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text();
  caller.TakeUntilQuiet(300);
  sysop.Type("\x1b[21~");  // F10
  ASSERT_TRUE(caller.WaitFor("Chat Mode")) << caller.Text();
  caller.HangUp();
  EXPECT_EQ(sysop.Wait(kScreenMs), 0);
  EXPECT_NE(sysop.Raw().find("Loss of Carrier Detected!"), std::string::npos);
}

// A caller who holds the output with Ctrl-S and never lets go holds no more
// than the output: the sysop's F9 still ends the visit, and what was held
// goes out, the closing credit after it, as the door closes the line.
TEST_F(CallerLine, TheQuitKeyEndsAVisitWhoseOutputTheCallerHolds) {
  Cable cable;
  Install(cable.Path(), "COM1:", "38400");
  support::PtyDoor sysop(dir, {"zembrit.cfg"});
  Caller caller(cable.Master(), cable.Master());
  ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text();
  caller.Type(" ");
  ASSERT_TRUE(caller.WaitFor("Play Zembrit")) << caller.Text();
  caller.TakeUntilQuiet(300);
  caller.Type("?\x13");  // a redraw, held right behind the key
  EXPECT_EQ(caller.TakeUntilQuiet(1000), "");
  sysop.Type("\x1b[20~");  // F9
  EXPECT_EQ(sysop.Wait(kScreenMs), 0);
  EXPECT_TRUE(caller.WaitFor("Returning you to the board...")) << caller.Text();
  ExpectRecordOf(0, false);
}

TEST_F(CallerLine, AVisitOnStandardIoOverPipes) {
  Install("STDIO", "COM0:", "0");  // a board of today writes no port and no speed
  StartOnPipes();
  Caller& caller = *caller_;

  ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text();
  caller.Type(" ");
  ASSERT_TRUE(caller.WaitFor("Play Zembrit")) << caller.Text();
  // On line, not the sysop at the console: no settings menu for the caller.
  EXPECT_EQ(caller.Text().find("Sysop Menu"), std::string::npos);
  caller.Type("p");
  int seen = caller.WaitForAny({"Zembrit or [S]top it :", "Play another round"}, kRoundMs);
  ASSERT_NE(seen, -1) << caller.Text();
  if (seen == 0) caller.Type("S");
  ASSERT_TRUE(caller.WaitFor("Play another round", kRoundMs)) << caller.Text();
  caller.Type("N");
  ASSERT_TRUE(caller.WaitFor("Quit to BBS")) << caller.Text();
  caller.Type("Q");
  ASSERT_TRUE(caller.WaitFor("Returning you to the board...")) << caller.Text();  // the closing credit
  EXPECT_EQ(door_->Wait(caller, kScreenMs), 0);
  EXPECT_EQ(caller.Raw().find("Time Left :"), std::string::npos);
  EXPECT_EQ(Console(), "");  // no start-up message, no screen: the local screen is headless
  ExpectRecordOf(1, true);
}

// A board that runs its doors on standard I/O writes comm type 2 and handle
// 0 in DOOR32.SYS: the caller is there with no sixth line.
TEST_F(CallerLine, ADoor32SysPutsTheCallerOnStandardIo) {
  fs::create_directories(dir / "drop");
  support::Spit(dir / "zembrit.cfg", "DOOR32\r\ndrop/\r\nTest Board\r\nPat\r\n0\r\n");
  support::Spit(dir / "drop" / "DOOR32.SYS", "2\n0\n0\nHarbor 2.1\n7\nRalph Example\nNIGHT OWL\n30\n2700\n1\n4\n");
  StartOnPipes();
  ASSERT_TRUE(caller_->WaitFor("v1.1")) << caller_->Text();
  caller_->Type(" ");
  ASSERT_TRUE(caller_->WaitFor("Play Zembrit")) << caller_->Text();
  caller_->CloseKeys();
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
  EXPECT_EQ(Console(), "");
}

TEST_F(CallerLine, EndOfFileOnStandardInputIsTheCarriersLoss) {
  Install("STDIO", "COM0:", "0");
  StartOnPipes();
  Caller& caller = *caller_;
  ASSERT_TRUE(caller.WaitFor("v1.1")) << caller.Text();
  caller.Type(" ");
  ASSERT_TRUE(caller.WaitFor("Play Zembrit")) << caller.Text();
  caller.Type("p");
  caller.CloseKeys();  // in the middle of the round
  EXPECT_EQ(door_->Wait(caller, kRoundMs), 0);
  EXPECT_EQ(caller.Raw().find("Returning you to the board"), std::string::npos);  // nobody to thank
  ExpectRecordOf(1, false);
}

// As a Linux board runs a door: the caller's pseudo-terminal, cooked, as
// standard input, output and error, and the door's controlling terminal.
class CallerOnBoardTerminal : public CallerLine {
 protected:
  void Start(const std::string& charset = "") {
    Install("STDIO", "COM1:", "19200", "0", charset);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid == 0) ExecDoor(dir, {"zembrit.cfg"});
    door_ = std::make_unique<DoorChild>(pid);
    caller_ = std::make_unique<Caller>(master_, master_);
  }
  termios Modes() const {
    termios mode{};
    tcgetattr(master_, &mode);
    return mode;
  }
  void ToTheMainMenu() {
    ASSERT_TRUE(caller_->WaitFor("v1.1")) << caller_->Text();
    termios raw = Modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    caller_->Type(" ");
    ASSERT_TRUE(caller_->WaitFor("Play Zembrit")) << caller_->Text();
  }
  void ExpectCookedAgain() {
    termios after = Modes();
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_iflag & ICRNL, 0u);
  }

  int master_ = -1;
};

TEST_F(CallerOnBoardTerminal, ATerminationSignalEndsTheVisitWithTheCredit) {
  Start();
  ToTheMainMenu();
  caller_->Type(
      "\x13"
      "\x11"
      "?");  // flow control bytes and a redraw: the door's, not the kernel's
  caller_->TakeUntilQuiet(300);
  kill(door_->Pid(), SIGTERM);
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
  EXPECT_NE(caller_->Text().find("Returning you to the board..."), std::string::npos) << caller_->Text();
  ExpectCookedAgain();
  ExpectRecordOf(0, false);
}

TEST_F(CallerOnBoardTerminal, AHangUpSignalIsTheCarriersLoss) {
  Start();
  ToTheMainMenu();
  caller_->TakeUntilQuiet(300);
  kill(door_->Pid(), SIGHUP);
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
  EXPECT_EQ(caller_->Raw().find("Returning you to the board"), std::string::npos);
  ExpectCookedAgain();
  ExpectRecordOf(0, false);
}

// The date as the door writes it in a record: month/day/year, two digits each.
std::string RecordDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

// A caller out of minutes today gets two for the closing menu; a hang-up
// there leaves what is left of them in the record, as quitting would.
TEST_F(CallerOnBoardTerminal, AHangUpStoresTheMinutesLeft) {
  fs::create_directories(dir / "data");
  support::Spit(dir / "data" / "Zembrit.Dat", support::PlayerBytes({0, "Ralph Example", 0, 0, 3, 10, 0, RecordDate()}));
  Start();
  ASSERT_TRUE(caller_->WaitFor("v1.1")) << caller_->Text();
  caller_->Type(" ");
  ASSERT_TRUE(caller_->WaitFor("You're out of time")) << caller_->Text();
  caller_->Type(" ");
  ASSERT_TRUE(caller_->WaitFor("Quit to BBS")) << caller_->Text();
  caller_->TakeUntilQuiet(300);
  kill(door_->Pid(), SIGHUP);
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
  ExpectCookedAgain();
  ExpectRecordOf(3, false);
  EXPECT_EQ(Slurp(dir / "data" / "Zembrit.Dat").substr(51, 2), std::string("\x02\x00", 2));  // MinutesToday
}

// A board that hangs up sends SIGHUP and, a moment later, SIGTERM: at the
// main menu (the door ends the visit) and in the closing credit (the visit
// had ended), the exit handler finishes every time.
TEST_F(CallerOnBoardTerminal, HangUpAndTerminationTogetherEndTheDoorInOrder) {
  struct Trial {
    bool InCredit;
    int GapMs;
  };
  const Trial trials[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 3}, {true, 3}, {false, 0}, {true, 0}};
  for (const Trial& trial : trials) {
    SCOPED_TRACE(std::string(trial.InCredit ? "in the credit" : "at the main menu") + ", " +
                 std::to_string(trial.GapMs) + " ms apart");
    fs::remove(dir / "ZMB_TOP.ANS");
    Start();
    ToTheMainMenu();
    if (trial.InCredit) {
      caller_->Type("Q");
      ASSERT_TRUE(caller_->WaitFor("Quit to BBS")) << caller_->Text();
      caller_->Type("Q");
      ASSERT_TRUE(caller_->WaitFor("Returning you to the board...")) << caller_->Text();
    } else {
      caller_->TakeUntilQuiet(300);
    }
    kill(door_->Pid(), SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(trial.GapMs));
    kill(door_->Pid(), SIGTERM);
    EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
    ExpectCookedAgain();
    ExpectRecordOf(0, trial.InCredit);
  }
}

TEST_F(CallerOnBoardTerminal, TheBoardClosingTheTerminalEndsTheVisit) {
  Start();
  ToTheMainMenu();
  caller_->HangUp();  // the kernel hangs the terminal up and signals the door
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
  ExpectRecordOf(0, false);
}

TEST_F(CallerOnBoardTerminal, ACrashGivesTheTerminalBack) {
  Start();
  ToTheMainMenu();
  kill(door_->Pid(), SIGSEGV);
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 128 + SIGSEGV);
  ExpectCookedAgain();
}

// A terminal of today on the board's pseudo-terminal: asked whether it
// speaks UTF-8, it answers so, and everything after comes in UTF-8, the
// closing credit too.
TEST_F(CallerOnBoardTerminal, AUtf8TerminalIsAskedAndGetsUtf8) {
  Start("AUTO");
  ASSERT_TRUE(caller_->WaitForBytes("\r\xC3\xA9\x1b[6n")) << caller_->Raw();
  caller_->Type("\x1b[25;2R");
  ToTheMainMenu();
  caller_->Type("Q");
  ASSERT_TRUE(caller_->WaitFor("Quit to BBS")) << caller_->Text();
  caller_->Type("Q");
  EXPECT_EQ(door_->Wait(*caller_, kScreenMs), 0);
  const std::string& raw = caller_->Raw();
  EXPECT_NE(raw.find("\xE2\x95\xAC"), std::string::npos);  // ╬ of the title
  EXPECT_NE(raw.find("Thanks for rolling with us \x1b[0;5;1;31;40m\xE2\x96\xA0"), std::string::npos);  // ■
  EXPECT_EQ(raw.find('\xCE'), std::string::npos);  // no byte of code page 437's ╬ alone
  ExpectRecordOf(0, true);
}

// Start-up errors of the line go to the console, not into a silent local visit.
TEST_F(CallerLine, ALineThatCannotServeIsAStartupError) {
  struct Case {
    std::string LineSix;
    std::string LockedRate;
    std::string Console;
  };
  Cable cable;
  const Case cases[] = {
      {(dir / "ttyS9").string(), "0",
       "\a\a\u25A0 ERROR: Unable to open the caller's line '" + (dir / "ttyS9").string() +
           "': No such file or directory!\n"},
      {(dir / "zembrit.cfg").string(), "0",
       "\a\a\u25A0 ERROR: Unable to open the caller's line '" + (dir / "zembrit.cfg").string() +
           "': not a serial device!\n"},
      {cable.Path(), "-14400",
       "\u25A0 Serial port locked at: -14400\n\a\a\u25A0 ERROR: The caller's line '" + cable.Path() +
           "' cannot run at -14400 bps!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LineSix);
    Install(c.LineSix, "COM1:", "2400", c.LockedRate);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err[1], 2);
      close(err[0]);
      close(err[1]);
      ExecDoor(dir, {"zembrit.cfg"});
    }
    close(err[1]);
    std::string console;
    char buffer[1024];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) console.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(console, c.Console);
    EXPECT_FALSE(fs::exists(dir / "data" / "busy.$$$"));
  }
}

}  // namespace
