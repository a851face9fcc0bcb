// The syntax of the ANSI stream the door draws locally, and nothing of its
// meaning: bytes become glyphs to print, controls to execute and CSI
// sequences to dispatch. Each state has a table of byte ranges, each with an
// action and the next state, so the parser's whole behaviour reads row by
// row in ansi_parser.cpp. The parser keeps its state between calls, so a
// sequence may be split over any number of writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// What the parser reports. The interpreter gives the events their meaning.
class AnsiSink {
 public:
  virtual ~AnsiSink() = default;
  // A byte for the console to write at the cursor (the console itself
  // handles BEL, BS, CR and LF; every other byte is a glyph).
  virtual void Print(uint8_t ch) = 0;
  // A control of the door's own: NUL, BS, TAB, FF or DEL.
  virtual void Execute(uint8_t control) = 0;
  // ESC [ parameters final. The parameters are digits and ';' only, empty
  // when the final byte came straight after ESC [.
  virtual void DispatchCsi(uint8_t final, std::string_view parameters) = 0;
};

class AnsiParser {
 public:
  // The states, by how much of a sequence is pending: nothing, ESC, ESC [,
  // ESC [ and at least one parameter character; and the rest of a sequence
  // that is being dropped.
  enum class State : uint8_t { kGround, kEscape, kCsiEntry, kCsiParam, kCsiIgnore };

  // A pending sequence holds at most kMaxPending characters, ESC and '['
  // included, and a number at most kMaxDigits digits, leading zeros aside
  // (more than any row, column, count or colour means). A parameter
  // character past either bound drops the whole sequence, its final byte
  // with it, and the screen stays as it was: a sequence cut to fit would be
  // carried out as another one, where a number cut short can put the cursor
  // inside the window that the number sent leaves it outside of, and a
  // colour list cut short sets other colours.
  static constexpr size_t kMaxPending = 255;
  static constexpr size_t kMaxParameters = kMaxPending - 2;
  static constexpr size_t kMaxDigits = 4;

  void Feed(uint8_t byte, AnsiSink& sink);
  void Feed(std::string_view bytes, AnsiSink& sink);

  State CurrentState() const { return state_; }
  // The parameter characters held so far.
  std::string_view Parameters() const { return parameters_; }
  // How many characters of a sequence are pending: 0, 1, 2 or 2 and the
  // parameters held; 0 while a sequence is being dropped.
  size_t PendingLength() const;

  // Back to normal text, with nothing pending.
  void Reset();

 private:
  void Collect(uint8_t byte);

  std::string parameters_;
  State state_ = State::kGround;
};

}  // namespace door
