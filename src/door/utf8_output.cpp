#include "door/utf8_output.h"

#include <cstdint>

#include "door/door_output.h"
#include "door/host/cp437.h"

namespace door {

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kReturn = 13;

// The final bytes a terminal ends a sequence with.
bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The parser's events written out for the caller.
class Utf8Writer : public AnsiSink {
 public:
  Utf8Writer(std::string& out, bool ansiCaller) : out_(out), ansiCaller_(ansiCaller) {}

  // The local console takes BEL, LF and CR as controls and draws every
  // other byte it is given.
  void Print(uint8_t ch) override {
    if (ch == kBell || ch == kLineFeed || ch == kReturn) {
      out_.push_back(static_cast<char>(ch));
    } else {
      AppendCp437AsUtf8(out_, ch);
    }
  }

  void Execute(uint8_t control) override {
    if (control == kFormFeed && ansiCaller_) {
      out_ += kClearAndHome;
    } else {
      out_.push_back(static_cast<char>(control));
    }
  }

  void DispatchCsi(uint8_t final, std::string_view parameters) override {
    if (!IsFinal(final)) return;
    out_ += "\x1b[";
    out_ += parameters;
    out_.push_back(static_cast<char>(final));
  }

 private:
  std::string& out_;
  bool ansiCaller_;
};

}  // namespace

std::string Utf8Output::Translate(std::string_view cp437, bool ansiCaller) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  Utf8Writer writer(out, ansiCaller);
  parser_.Feed(cp437, writer);
  return out;
}

}  // namespace door
