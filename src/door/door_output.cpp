#include "door/door_output.h"

#include "door/door_session.h"
#include "door/host/colour_order.h"
#include "door/host/host.h"
#include "door/local_ansi.h"
#include "door/serial_port.h"
#include "door/status_line.h"

namespace door {

namespace {

char AnsiDigit(int pcColour) { return static_cast<char>('0' + AnsiColour(pcColour)); }

bool CallerOnLine() { return DoorSession.BaudRate != 0; }

uint8_t AttributeOf(int16_t foreground, int16_t background) {
  // A foreground above 15 spills into the background bits, a background
  // above 15 is lost: only the low eight bits count.
  return static_cast<uint8_t>((foreground | (background << 4)) & 0xFF);
}

// The colour DoorSetColor last set on both screens, and the count of
// colour sequences the local screen had carried out with it.
struct SetColour {
  uint8_t Attr;
  uint64_t Sequences;
};

std::optional<SetColour>& LastSetColour() {
  static std::optional<SetColour> last;
  return last;
}

// The colour sequence to both screens, which then write in the attribute.
void SendColour(const std::string& code, uint8_t attribute) {
  LocalAnsiWrite(code);
  if (CallerOnLine()) SendString(code);
  LastSetColour() = SetColour{attribute, LocalColourSequences()};
}

}  // namespace

std::string AnsiColorCode(uint8_t attribute) {
  std::string code = "\x1b[0";
  if (attribute & 0x80) code += ";5";
  if (attribute & 0x08) code += ";1";
  code += ";3";
  code += AnsiDigit(attribute);
  code += ";4";
  code += AnsiDigit(attribute >> 4);
  code += 'm';
  return code;
}

std::string AnsiColorChange(uint8_t from, uint8_t to) {
  if ((from & ~to & 0x88) != 0) return AnsiColorCode(to);
  const uint8_t turnedOn = to & ~from;
  std::string parameters;
  if (turnedOn & 0x80) parameters += ";5";
  if (turnedOn & 0x08) parameters += ";1";
  if ((from ^ to) & 0x07) parameters += std::string(";3") + AnsiDigit(to);
  if ((from ^ to) & 0x70) parameters += std::string(";4") + AnsiDigit(to >> 4);
  if (parameters.empty()) return "";
  return "\x1b[" + parameters.substr(1) + "m";
}

void DoorWrite(std::string_view text) {
  LocalAnsiWrite(text);
  if (CallerOnLine()) SendString(text);
}

void DoorWriteLn(std::string_view text) {
  DoorWrite(text);
  uint8_t remembered = TheHost().Screen().Attr();
  DoorSetColor(7, 0);
  LocalAnsiWrite("\r\n");
  if (CallerOnLine()) SendString("\r\n");
  DoorSetColor(remembered & 0x0F, remembered >> 4);
}

void LocalSetColor(int16_t foreground, int16_t background) {
  LocalAnsiWrite(AnsiColorCode(AttributeOf(foreground, background)));
}

void DoorSetColor(int16_t foreground, int16_t background) {
  if (!DoorSession.AnsiEnabled) return;
  const uint8_t attribute = AttributeOf(foreground, background);
  SendColour(AnsiColorCode(attribute), attribute);
}

void DoorChangeColor(uint8_t attribute) {
  const std::optional<uint8_t> known = ColourOnBothScreens();
  if (!known) {
    DoorSetColor(attribute & 0x0F, attribute >> 4);
  } else if (DoorSession.AnsiEnabled && *known != attribute) {
    SendColour(AnsiColorChange(*known, attribute), attribute);
  }
}

void DoorClearScreen() {
  // After a clear the colour goes out whole again, as on a fresh screen.
  DoorWrite(DoorSession.AnsiEnabled ? kClearAndHome : "\x0c");
  ResetDoorOutput();
  DrawStatusLine(false);
}

void DoorGotoXY(int16_t column, int16_t row) {
  if (!DoorSession.AnsiEnabled) return;
  DoorWrite("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

int16_t CurrentForeground() { return TheHost().Screen().Attr() & 0x0F; }

int16_t CurrentBackground() { return TheHost().Screen().Attr() >> 4; }

std::optional<uint8_t> ColourOnBothScreens() {
  const std::optional<SetColour>& last = LastSetColour();
  if (!last || last->Sequences != LocalColourSequences() || TheHost().Screen().Attr() != last->Attr) {
    return std::nullopt;
  }
  return last->Attr;
}

void ResetDoorOutput() { LastSetColour().reset(); }

}  // namespace door
