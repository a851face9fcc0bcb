#include "screen/console.h"

#include "door/door_input.h"
#include "door/door_output.h"
#include "door/door_session.h"
#include "door/host/host.h"

namespace screen {

namespace {

constexpr int kMaxText = 255;
// The PAUSE prompt, 13 characters wide either way; \xFE is the small square
// of code page 437.
struct PromptPiece {
  void (*Color)();
  std::string_view Text;
};
constexpr PromptPiece kPausePieces[] = {
    {ColorRed, "["}, {ColorWhite, "\xFE"}, {ColorRed, "] "}, {ColorBlue, "PAUSE"},
    {ColorRed, " ["}, {ColorWhite, "\xFE"}, {ColorRed, "]"},
};
constexpr std::string_view kPlainPause = "[\xFE] PAUSE [\xFE]";

std::string Repeated(std::string_view text, int16_t count) {
  std::string result;
  for (int i = 0; i < count && result.size() < kMaxText; ++i) result += text;
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}

uint8_t UpperKey(uint8_t key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

void RubOut() { Say("\b \b"); }

}  // namespace

void NewLine() { door::DoorWriteLn(""); }

void NewLines(int16_t count) {
  for (int i = 0; i < count; ++i) NewLine();
}

void Say(std::string_view text) { door::DoorWrite(text); }

void SayLn(std::string_view text) { door::DoorWriteLn(text); }

void SayRepeat(std::string_view text, int16_t count) { door::DoorWrite(Repeated(text, count)); }

void SayLnRepeat(std::string_view text, int16_t count) { door::DoorWriteLn(Repeated(text, count)); }

void ClearScreen() {
  ColorWhite();
  door::DoorClearScreen();
}

void PausePrompt() {
  const door::TextScreen& screen = door::TheHost().Screen();
  int16_t column = static_cast<int16_t>(screen.CursorX());
  int16_t row = static_cast<int16_t>(screen.CursorY());
  if (door::DoorSession.AnsiEnabled) {
    for (const PromptPiece& piece : kPausePieces) {
      piece.Color();
      Say(piece.Text);
    }
  } else {
    Say(kPlainPause);
  }
  door::DoorSetColor(0, 0);
  door::DoorGotoXY(column, row);
  door::DoorReadKey();
  SayLnRepeat(" ", 13);
  ColorWhite();
}


void InputLine(std::string& destination, int16_t maxLength, bool keepCase) {
  std::string typed;
  for (;;) {
    uint8_t key = door::DoorReadKey();
    if (!keepCase) key = UpperKey(key);
    if (key >= 32 && key <= 126) {
      if (static_cast<int>(typed.size()) < maxLength) {
        typed.push_back(static_cast<char>(key));
        Say(std::string(1, static_cast<char>(key)));
      }
    } else if (key == 8) {
      if (!typed.empty()) {
        typed.pop_back();
        RubOut();
      }
    } else if (key == 21 || key == 24) {  // Ctrl-U, Ctrl-X: rub out the whole line
      while (!typed.empty()) {
        typed.pop_back();
        RubOut();
      }
    } else if (key == 13 || key == 14) {  // Enter, Ctrl-N
      break;
    }
  }
  destination = typed;
  NewLine();
}

void InputText(std::string& destination, int16_t maxLength) { InputLine(destination, maxLength, true); }

int GetChoice(std::string_view allowed, char* chosen) {
  for (;;) {
    char key = static_cast<char>(UpperKey(door::DoorReadKey()));
    size_t position = allowed.find(key);
    if (position != std::string_view::npos) {
      if (chosen != nullptr) *chosen = key;
      return static_cast<int>(position) + 1;
    }
  }
}

// One DoorSetColor each; ColorRed is the dark red 4 and ColorBlue the dark
// blue 1, and background 8 shows as blinking on black.
void ColorWhite() { door::DoorSetColor(15, 0); }
void ColorYellow() { door::DoorSetColor(14, 0); }
void ColorRed() { door::DoorSetColor(4, 0); }
void ColorBlue() { door::DoorSetColor(1, 0); }
void ColorLightBlue() { door::DoorSetColor(9, 0); }
void ColorLightMagenta() { door::DoorSetColor(13, 0); }
void ColorDarkGray() { door::DoorSetColor(8, 0); }
void ColorLightGray() { door::DoorSetColor(7, 0); }
void ColorCyan() { door::DoorSetColor(3, 0); }
void ColorLightCyan() { door::DoorSetColor(11, 0); }
void ColorWhiteOnGray() { door::DoorSetColor(15, 7); }
void ColorBlackOnGray() { door::DoorSetColor(0, 7); }
void ColorLightRedOnDarkGray() { door::DoorSetColor(12, 8); }

}  // namespace screen
