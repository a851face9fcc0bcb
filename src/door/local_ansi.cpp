#include "door/local_ansi.h"

#include <algorithm>

#include "door/host/host.h"

namespace door {

namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kDelete = 127;
constexpr int kTabWidth = 8;

// ANSI colour digit (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC colour number.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Removes a leading ';', telling whether there was one.
bool TakeSeparator(std::string_view& text) {
  if (text.empty() || text.front() != ';') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

TakenNumber TakeNumber(std::string_view text) {
  int number = 0;
  while (!text.empty() && IsDigit(text.front())) {
    number = std::min(number * 10 + (text.front() - '0'), kNumberCap);
    text.remove_prefix(1);
  }
  return {number, text};
}

uint8_t ApplyGraphicsParameter(uint8_t attribute, int parameter) {
  if (parameter == 0) return 0x07;
  if (parameter == 1) return attribute | 0x08;
  if (parameter == 5) return attribute | 0x80;
  if (parameter >= 30 && parameter <= 37) {
    return static_cast<uint8_t>((attribute & ~0x07) | kPcColour[parameter - 30]);
  }
  if (parameter >= 40 && parameter <= 47) {
    return static_cast<uint8_t>((attribute & ~0x70) | (kPcColour[parameter - 40] << 4));
  }
  return attribute;
}

// The parser's events carried out on one screen for one interpreter.
class LocalAnsiActions : public AnsiSink {
 public:
  LocalAnsiActions(TextScreen& screen, LocalAnsi& ansi) : screen_(screen), ansi_(ansi) {}

  void Print(uint8_t ch) override { screen_.Write(ch); }

  void Execute(uint8_t control) override {
    switch (control) {
      case kBackspace:
      case kDelete:
        Erase();
        break;
      case kTab:
        Tab();
        break;
      case kFormFeed:
        screen_.ClearWindow();
        break;
      case kNul:
      default:
        break;
    }
  }

  void DispatchCsi(uint8_t final, std::string_view parameters) override {
    if (parameters.empty()) {
      Bare(final);
    } else {
      WithParameters(final, parameters);
    }
  }

 private:
  // The character before the cursor is blanked; nothing in column 1.
  void Erase() {
    if (screen_.CursorX() == 1) return;
    screen_.Write(kBackspace);
    screen_.Write(' ');
    screen_.Write(kBackspace);
  }

  // Blanks up to the next stop of 1, 9, 17, ...; at least one.
  void Tab() {
    do {
      screen_.Write(' ');
    } while ((screen_.CursorX() - 1) % kTabWidth != 0);
  }

  // Targets are passed on unchecked: one outside the window is ignored.
  void MoveBy(int columns, int rows) {
    screen_.GotoXY(screen_.CursorX() + columns, screen_.CursorY() + rows);
  }

  // ESC [ final.
  void Bare(uint8_t final) {
    switch (final) {
      case 's':
        ansi_.savedRow_ = static_cast<int16_t>(screen_.CursorY());
        ansi_.savedColumn_ = static_cast<int16_t>(screen_.CursorX());
        break;
      case 'u':
        screen_.GotoXY(ansi_.savedColumn_, ansi_.savedRow_);
        break;
      case 'K':
        screen_.ClearToEndOfRow();
        break;
      case 'H':
      case 'f':
        screen_.GotoXY(1, 1);
        break;
      case 'A':
        MoveBy(0, -1);
        break;
      case 'B':
        MoveBy(0, 1);
        break;
      case 'C':
        MoveBy(1, 0);
        break;
      case 'D':
        MoveBy(-1, 0);
        break;
      default:
        break;
    }
  }

  // ESC [ parameters final.
  void WithParameters(uint8_t final, std::string_view parameters) {
    const int n = TakeNumber(parameters).Number;
    switch (final) {
      case 'H':
      case 'f':
        CursorPosition(parameters);
        break;
      case 'A':
        MoveBy(0, -n);
        break;
      case 'B':
        MoveBy(0, n);
        break;
      case 'C':
        MoveBy(n, 0);
        break;
      case 'D':
        MoveBy(-n, 0);
        break;
      case 'J':
        if (n == 2) screen_.ClearWindow();
        break;
      case 'm':
        SelectGraphics(parameters);
        break;
      default:
        break;
    }
  }

  // row ; column. A row alone goes to column 1; a ';' with no column after
  // it leaves the cursor where it is.
  void CursorPosition(std::string_view parameters) {
    TakenNumber row = TakeNumber(parameters);
    if (!TakeSeparator(row.Rest)) {
      screen_.GotoXY(1, row.Number);
      return;
    }
    if (row.Rest.empty() || !IsDigit(row.Rest.front())) return;
    screen_.GotoXY(TakeNumber(row.Rest).Number, row.Number);
  }

  // Every parameter in turn; an empty one between two ';' reads as 0.
  void SelectGraphics(std::string_view parameters) {
    uint8_t attribute = screen_.Attr();
    do {
      TakenNumber taken = TakeNumber(parameters);
      attribute = ApplyGraphicsParameter(attribute, taken.Number);
      parameters = taken.Rest;
    } while (TakeSeparator(parameters));
    screen_.SetAttr(attribute);
  }

  TextScreen& screen_;
  LocalAnsi& ansi_;
};

void LocalAnsi::Char(TextScreen& screen, uint8_t ch) {
  LocalAnsiActions actions(screen, *this);
  parser_.Feed(ch, actions);
}

void LocalAnsi::Write(TextScreen& screen, std::string_view text) {
  LocalAnsiActions actions(screen, *this);
  parser_.Feed(text, actions);
}

namespace {

LocalAnsi& TheLocalAnsi() {
  static LocalAnsi interpreter;
  return interpreter;
}

}  // namespace

void LocalAnsiWrite(std::string_view text) { TheLocalAnsi().Write(TheHost().Screen(), text); }

void LocalAnsiChar(uint8_t ch) { TheLocalAnsi().Char(TheHost().Screen(), ch); }

void ResetLocalAnsi() { TheLocalAnsi() = LocalAnsi{}; }

}  // namespace door
