#include "support/caller_terminal.h"

#include "door/host/cp437.h"
#include "support/trimmed.h"

namespace support {

namespace {

// The controls a door means on a board's line.
bool DoorControl(uint8_t byte) { return byte == 7 || byte == 8 || byte == 10 || byte == 13 || byte == 27; }

// A byte the emulator takes as it is: a control, or any byte of UTF-8.
bool AsItIs(uint8_t byte, Charset bytes) {
  switch (bytes) {
    case Charset::kCp437: return DoorControl(byte);
    case Charset::kCp437AsciiControls: return byte < 0x20 || byte == 0x7F;
    case Charset::kUtf8: return true;
  }
  return true;
}

// The bytes as the emulator must take them.
std::string ForTheEmulator(std::string_view bytes, const TerminalOptions& options) {
  std::string utf8;
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == 12 && options.FormFeedClears) {
      utf8 += "\x1b[2J\x1b[H";
    } else if (AsItIs(byte, options.Bytes)) {
      utf8 += c;
    } else {
      door::AppendCp437AsUtf8(utf8, byte);
    }
  }
  return utf8;
}

// ANSI palette order to the PC's colour numbers, brightness kept.
int PcColour(int number) {
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return number < 0 ? -1 : kPcOfAnsi[number & 7] | (number & 8);
}

bool SameRgb(const VTermColor& a, const VTermColor& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

}  // namespace

CallerTerminal::CallerTerminal(TerminalOptions options)
    : options_(options), vt_(vterm_new(options.Rows, options.Columns)) {
  vterm_set_utf8(vt_, 1);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

CallerTerminal::~CallerTerminal() { vterm_free(vt_); }

void CallerTerminal::Receive(std::string_view bytes) {
  if (!options_.SavesCursor) {
    Feed(bytes);
    return;
  }
  std::string all = pending_ + std::string(bytes);
  std::string_view view(all);
  pending_.clear();
  size_t run = 0;
  for (size_t i = view.find('\x1b'); i != std::string_view::npos; i = view.find('\x1b', i + 1)) {
    std::string_view rest = view.substr(i);
    if (rest.size() < 3 && std::string_view("\x1b[s").starts_with(rest)) {
      Feed(view.substr(run, i - run));
      pending_ = std::string(rest);
      return;
    }
    bool save = rest.starts_with("\x1b[s");
    if (!save && !rest.starts_with("\x1b[u")) continue;
    Feed(view.substr(run, i - run));
    SaveOrRestore(save);
    i += 2;
    run = i + 1;
  }
  Feed(view.substr(run));
}

void CallerTerminal::SaveOrRestore(bool save) {
  if (save) {
    vterm_state_get_cursorpos(state_, &saved_);
    return;
  }
  std::string move = "\x1b[" + std::to_string(saved_.row + 1) + ";" + std::to_string(saved_.col + 1) + "H";
  vterm_input_write(vt_, move.data(), move.size());
}

void CallerTerminal::Feed(std::string_view bytes) {
  std::string utf8 = ForTheEmulator(bytes, options_);
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

VTermScreenCell CallerTerminal::Cell(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

char32_t CallerTerminal::Glyph(int column, int row) const {
  uint32_t c = Cell(column, row).chars[0];
  return c == 0 ? U' ' : static_cast<char32_t>(c);
}

std::u32string CallerTerminal::Glyphs(int row, int first, int last) const {
  std::u32string glyphs;
  for (int column = first; column <= last; ++column) glyphs += Glyph(column, row);
  return glyphs;
}

std::string CallerTerminal::Row(int row) const {
  std::string text;
  for (char32_t glyph : Glyphs(row, 1, options_.Columns)) door::AppendUtf8(text, glyph);
  return Trimmed(text);
}

std::string CallerTerminal::Text() const {
  std::string all;
  for (int row = 1; row <= options_.Rows; ++row) all += Row(row) + "\n";
  return all;
}

int CallerTerminal::ColourNumber(const VTermColor& colour, bool foreground) const {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state_, index, &entry);
    vterm_state_convert_color_to_rgb(state_, &entry);
    if (SameRgb(entry, colour)) return index;
  }
  return -1;
}

uint8_t CallerTerminal::Attr(int column, int row) const {
  VTermScreenCell cell = Cell(column, row);
  int foreground = PcColour(ColourNumber(cell.fg, true));
  if (cell.attrs.bold) foreground |= 8;
  int background = PcColour(ColourNumber(cell.bg, false)) & 7;
  return static_cast<uint8_t>(foreground | background << 4 | (cell.attrs.blink ? 0x80 : 0));
}

void CallerTerminal::Listen(const VTermScreenCallbacks* callbacks, void* user) {
  vterm_screen_set_callbacks(screen_, callbacks, user);
}

VTermPos CallerTerminal::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(state_, &position);
  return position;
}

}  // namespace support
