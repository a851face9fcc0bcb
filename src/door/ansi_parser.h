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
  // The four states, by how much of a sequence is pending: nothing, ESC,
  // ESC [, ESC [ and at least one parameter character.
  enum class State : uint8_t { kGround, kEscape, kCsiEntry, kCsiParam };

  // A pending sequence holds at most this many characters, ESC and '['
  // included; parameter characters beyond it are dropped while the
  // sequence goes on.
  static constexpr size_t kMaxPending = 255;
  static constexpr size_t kMaxParameters = kMaxPending - 2;

  void Feed(uint8_t byte, AnsiSink& sink);
  void Feed(std::string_view bytes, AnsiSink& sink);

  State CurrentState() const { return state_; }
  // The parameter characters held so far.
  std::string_view Parameters() const { return parameters_; }
  // How many characters of a sequence are pending: 0, 1, 2 or 2 and the
  // parameters held.
  size_t PendingLength() const;

  // Back to normal text, with nothing pending.
  void Reset();

 private:
  std::string parameters_;
  State state_ = State::kGround;
};

}  // namespace door
