// A caller's scripted telnet client: it connects to a board on the
// loopback, reads what comes through libtelnet (the data followed on a
// caller's screen, the telnet commands kept as they came) and sends the
// bytes the test gives it as they are, telnet commands and all. It answers
// nothing by itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/caller_terminal.h"

struct telnet_t;
union telnet_event_t;

namespace support {

class TelnetCaller {
 public:
  explicit TelnetCaller(int port);
  ~TelnetCaller();
  TelnetCaller(const TelnetCaller&) = delete;
  TelnetCaller& operator=(const TelnetCaller&) = delete;

  void Send(std::string_view bytes);
  // The connection closed: the caller hangs up.
  void HangUp();

  // Follows the screen until one of the texts shows; its index, or -1 when
  // the time runs out or the connection ends.
  int WaitForAny(const std::vector<std::string>& texts, int ms);
  bool WaitFor(const std::string& text, int ms) { return WaitForAny({text}, ms) == 0; }
  // Follows the screen until the connection has been quiet for ms.
  void TakeUntilQuiet(int ms);
  // Takes in what arrives within ms; false when nothing did.
  bool Pump(int ms);

  std::string Text() const { return screen_.Text(); }
  std::string Row(int row) const { return screen_.Row(row); }
  // Every data byte that came, and every command (IAC, the command, the
  // option).
  const std::string& Data() const { return data_; }
  const std::string& Commands() const { return commands_; }

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);

  int fd_ = -1;
  bool ended_ = false;
  telnet_t* telnet_ = nullptr;
  CallerTerminal screen_{TerminalOptions{.SavesCursor = true}};
  std::string data_;
  std::string commands_;
};

}  // namespace support
