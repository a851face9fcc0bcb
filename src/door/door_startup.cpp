#include "door/door_startup.h"

#include "door/caller_charset.h"
#include "door/command_line.h"
#include "door/console_message.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"
#include "door/serial_port.h"
#include "door/status_line.h"
#include "door/sysop_seat.h"
#include "util/text_format.h"

namespace door {

namespace {

struct ExitHandlerState {
  bool Installed = false;
  bool Ran = false;
};
ExitHandlerState ExitHandler;

constexpr ScreenRect kWholeScreen{1, 1, 80, 25};
constexpr ScreenRect kMainWindow{1, 1, 80, 23};
constexpr ScreenRect kStatusWindow{1, 24, 80, 25};

void ReadNonstandardIrq(const CommandLine& line) {
  const std::optional<std::string>& word = line.SecondWord;
  if (!word) return;
  int32_t irq = util::WholeNumber(*word).value_or(0);
  if (irq < 0 || irq > 15) StartupError("■ ERROR: Invalid Nonstandard IRQ!");
  DoorSession.NonstandardIrq = static_cast<int16_t>(irq);
}

// Only a caller on line has a line; a local one (BaudRate 0) has the local
// screen alone, whatever port the drop file names.
void OpenCallersLine() {
  if (DoorSession.BaudRate == 0) return;
  OpenComPort(DoorSession.ComPort);
  ConfigurePort(DoorSession.LockedRate != 0 ? DoorSession.LockedRate : DoorSession.BaudRate);
}

void LayOutLocalScreen() {
  Host& host = TheHost();
  host.BeginScreen();
  TextScreen& screen = host.Screen();
  screen.SetAttr(0x07);
  screen.SetWindow(kWholeScreen);
  screen.ClearWindow();
  screen.SetWindow(kMainWindow);
}

// The closing credit: two lines of farewell from the door itself.
void ShowClosingCredit() {
  DoorSetColor(10, 0);
  DoorWrite("Zembrit closes the dice cup. ");
  if (DoorSession.ConfigLoaded) {
    DoorSetColor(9, 0);
    DoorWrite("Thanks for rolling with us ");
    DoorSetColor(12, 8);
    DoorWrite("\xFE");
    DoorSetColor(10, 0);
    DoorWriteLn(" come back tomorrow!");
  } else {
    DoorWriteLn("");
  }
  DoorSetColor(14, 0);
  DoorWriteLn("Returning you to the board...");
  DoorSetColor(7, 0);
  TheHost().Delay(2000);
}

}  // namespace

void ResetDoorStartup() { ExitHandler = ExitHandlerState{}; }

void DoorStartup(const ConfigurationFile& configuration) {
  DoorSession.ConfigLoaded = false;
  ExitHandler.Installed = true;
  TakeConfigurationAndCaller(configuration);
  ReadNonstandardIrq(*configuration.Command);  // there is one once the configuration is taken
  OpenCallersLine();
  StartTheClock();
  LayOutLocalScreen();
  DrawStatusLine(true);
  OfferSysopSeat();  // before the probe of the caller's terminal, which may wait a while
  ChooseCallerCharset();
}

void DoorStartup(const std::vector<std::string>& words) { DoorStartup(ReadConfigurationFile(words)); }

void DoorExitHandler() {
  if (!ExitHandler.Installed || ExitHandler.Ran) return;
  ExitHandler.Ran = true;
  if (DoorSession.BaudRate == 0 || CarrierDetected()) ShowClosingCredit();
  DoorSetColor(7, 0);
  CloseComPort();
  TextScreen& screen = TheHost().Screen();
  screen.SetAttr(0x07);
  screen.SetWindow(kStatusWindow);
  screen.ClearWindow();
  TheHost().Present();
}

}  // namespace door
