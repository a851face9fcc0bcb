// The built program run as a board runs it: on an 80 x 25 pseudo-terminal,
// what it draws followed by libvterm. The terminal is the sysop's console,
// or the caller's terminal of a board that hands its doors the caller on
// standard input and output (configuration line 6 "STDIO"), or of a caller
// whose own program (a telnet client) runs there.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/caller_terminal.h"

namespace support {

// What the door writes on the terminal: UTF-8 on the sysop's console, code
// page 437 on the caller's terminal. libvterm takes UTF-8 only, so the
// caller's bytes reach it as the UTF-8 of their glyphs.
enum class PtyScreen { kConsole, kCaller };

class PtyDoor {
 public:
  // The door (or another of the programs, by its path) started in this
  // directory with these arguments.
  PtyDoor(const std::filesystem::path& dir, std::vector<std::string> args, PtyScreen screen = PtyScreen::kConsole,
          std::string program = ZEMBRIT_BINARY);
  PtyDoor(const std::filesystem::path& dir, const std::string& program, std::vector<std::string> args,
          PtyScreen screen);
  // A door still running is killed.
  ~PtyDoor();
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  void Type(const std::string& keys);
  // Closes the terminal, as a sysop closes its window: the program's side
  // is hung up.
  void CloseTerminal();

  // Follows the screen until one of the texts shows on it; its index, or -1
  // when the time runs out or the door's side of the terminal is closed.
  int WaitForAny(const std::vector<std::string>& texts, int ms);
  bool WaitFor(const std::string& text, int ms) { return WaitForAny({text}, ms) == 0; }
  // Follows the door until the text shows on the screen or anywhere in what
  // it has written so far.
  bool WaitForOutput(const std::string& text, int ms = 5000);
  // Follows the door until the text is in what it wrote from byte `from` of
  // Raw() on: a text written after a key, where the screen may still show
  // the same text from before it.
  bool WaitForWritten(const std::string& text, size_t from, int ms);

  // Takes in what the door wrote within this time, if anything.
  void Pump(int ms);

  // A row (1-25) as text; a character beyond ASCII shows as '#'.
  std::string Row(int row);
  std::string ScreenText();

  // The exit status once the door has ended, or -1 when the time runs out.
  int Wait(int ms = 8000);

  // The terminal's modes as the door has left them.
  termios Modes();
  const std::string& Raw() const { return raw_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  bool closed_ = false;  // the door's side is gone, and all it wrote taken in
  CallerTerminal terminal_;
  std::string raw_;  // every byte the door wrote
};

}  // namespace support
