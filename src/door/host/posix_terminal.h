// The sysop's terminal: the mode it had when the door started, saved once,
// and the switch between that mode and the door's own (raw, on the
// alternate screen). The saved mode lives where a signal handler can reach
// it, so RestoreTerminalFromSignal can hand the terminal back from a crash.
// One Terminal exists at a time.
#pragma once

#include <string>
#include <string_view>

namespace door {
class KeyDecoder;
}

namespace door::posix {

struct TerminalSize {
  int Columns = 0;  // 0 when the terminal does not say
  int Rows = 0;
};

class Terminal {
 public:
  // Takes the terminal on these descriptors when both are terminals;
  // otherwise there is none (IsTerminal() is false) and nothing is changed.
  Terminal(int inFd, int outFd);
  ~Terminal();  // leaves the screen and puts the saved mode back
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool IsTerminal() const { return isTerminal_; }
  int InFd() const { return inFd_; }
  int OutFd() const { return outFd_; }

  // Raw mode (no echo, no line editing, no signal or flow control keys, no
  // CR/NL translation) on the alternate screen. The switch of screens is
  // appended to out, so it leaves with the first picture in one write.
  void EnterScreen(std::string& out);
  // Back to the normal screen and the saved mode, at once.
  void LeaveScreen();
  // False again after a signal handed the terminal back (a stop).
  bool InScreen() const;

  TerminalSize Size() const;

  // Writes every byte, waiting out interruptions; false when the terminal
  // is gone (it then takes no more output).
  bool WriteAll(std::string_view bytes);
  bool Lost() const { return lost_; }

 private:
  int inFd_;
  int outFd_;
  bool isTerminal_ = false;
  bool lost_ = false;
};

// Async-signal-safe: leaves the alternate screen, shows the cursor and puts
// the saved mode back. Does nothing when no terminal was taken.
void RestoreTerminalFromSignal() noexcept;

// The caller's terminal, when the board hands the door the caller on
// standard I/O: its mode saved the same way and replaced by the raw mode
// (no alternate screen: the caller's screen is the door's to draw). False
// when fd is not a terminal. Given back by GiveBackCallerTerminal, or from
// a crash by RestoreCallerTerminalFromSignal.
bool TakeCallerTerminal(int fd);
void GiveBackCallerTerminal();
void RestoreCallerTerminalFromSignal() noexcept;

// Writes every byte to a descriptor, waiting out interruptions and a full
// non-blocking descriptor; false on any other failure.
bool WriteAllTo(int fd, std::string_view bytes);

// What the keyboard of a terminal has typed, read once from fd into the
// decoder; false when the terminal is gone (never to be polled again).
bool ReadKeys(int fd, KeyDecoder& decoder);

}  // namespace door::posix
