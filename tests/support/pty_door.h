// The built program run as a board runs it at the sysop's console: on an
// 80 x 25 pseudo-terminal, what it draws followed by libvterm.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <filesystem>
#include <string>
#include <vector>

namespace support {

class PtyDoor {
 public:
  // The door started in this directory with these arguments.
  PtyDoor(const std::filesystem::path& dir, std::vector<std::string> args);
  // A door still running is killed.
  ~PtyDoor();
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  void Type(const std::string& keys);

  // Follows the screen until one of the texts shows on it; its index, or -1
  // when the time runs out.
  int WaitForAny(const std::vector<std::string>& texts, int ms);
  bool WaitFor(const std::string& text, int ms) { return WaitForAny({text}, ms) == 0; }
  // Follows the door until the text shows on the screen or anywhere in what
  // it has written so far.
  bool WaitForOutput(const std::string& text, int ms = 5000);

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
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;  // every byte the door wrote
};

}  // namespace support
