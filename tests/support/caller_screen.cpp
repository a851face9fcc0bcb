#include "support/caller_screen.h"

#include <cstdint>

#include "door/host/cp437.h"

namespace support {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

bool MeantAsControl(uint8_t byte) { return byte == 7 || byte == 8 || byte == 10 || byte == 13 || byte == 27; }

}  // namespace

CallerScreen::CallerScreen() {
  vt_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_, 1);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

CallerScreen::~CallerScreen() { vterm_free(vt_); }

void CallerScreen::Receive(std::string_view cp437) {
  std::string bytes = pending_ + std::string(cp437);
  pending_.clear();
  size_t run = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    std::string_view rest = std::string_view(bytes).substr(i);
    if (rest.size() < 3 && std::string_view("\x1b[s").starts_with(rest)) {
      Feed(std::string_view(bytes).substr(run, i - run));
      pending_ = std::string(rest);  // ESC[s or ESC[u cut by the read
      return;
    }
    bool save = rest.starts_with("\x1b[s");
    if (!save && !rest.starts_with("\x1b[u")) continue;
    Feed(std::string_view(bytes).substr(run, i - run));
    if (save) {
      vterm_state_get_cursorpos(state_, &saved_);
    } else {
      std::string move = "\x1b[" + std::to_string(saved_.row + 1) + ";" + std::to_string(saved_.col + 1) + "H";
      vterm_input_write(vt_, move.data(), move.size());
    }
    i += 2;
    run = i + 1;
  }
  Feed(std::string_view(bytes).substr(run));
}

void CallerScreen::Feed(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
    if (MeantAsControl(byte)) {
      utf8.push_back(c);
    } else {
      utf8 += door::Cp437ToUtf8(std::string_view(&c, 1));
    }
  }
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::string CallerScreen::Row(int row) const {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    door::AppendUtf8(text, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string CallerScreen::Text() const {
  std::string all;
  for (int row = 1; row <= kRows; ++row) all += Row(row) + "\n";
  return all;
}

}  // namespace support
