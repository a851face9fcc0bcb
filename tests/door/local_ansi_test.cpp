#include "door/local_ansi.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/door_fixture.h"
#include "support/trimmed.h"

namespace door {
namespace {

using namespace std::string_literals;

constexpr ScreenRect kMainWindow{1, 1, 80, 23};

TextScreen MainScreen() {
  TextScreen screen;
  screen.SetWindow(kMainWindow);
  return screen;
}

using support::Trimmed;

// Bytes in; the screen's rows (absolute, trailing blanks removed; rows not
// listed are blank), the cursor (relative to the window) and the attribute out.
struct Transcript {
  const char* Name;
  std::string Input;
  std::vector<std::pair<int, std::string>> Rows;
  int X;
  int Y;
  uint8_t Attr;
};

const std::string kBoundary(252, '0');  // with ESC [ and one more, the pending sequence is full

const Transcript kTranscripts[] = {
    {"plain text", "Hello", {{1, "Hello"}}, 6, 1, 0x07},
    {"CR and LF", "ab\r\ncd", {{1, "ab"}, {2, "cd"}}, 3, 2, 0x07},
    {"BEL draws nothing", "a\ab", {{1, "ab"}}, 3, 1, 0x07},
    {"LF on the last row scrolls the window", "top\x1b[23;1Hbottom\n", {{22, "bottom"}}, 7, 23, 0x07},
    {"ESC[2J clears the window", "abc\r\ndef\x1b[2J", {}, 1, 1, 0x07},
    {"ESC[J is dropped", "ab\x1b[Jcd", {{1, "abcd"}}, 5, 1, 0x07},
    {"ESC[0J does nothing", "ab\x1b[0Jcd", {{1, "abcd"}}, 5, 1, 0x07},
    {"ESC[2;7J clears on the first number", "ab\x1b[2;7J", {}, 1, 1, 0x07},
    {"ESC[23;1H", "\x1b[23;1Hx", {{23, "x"}}, 2, 23, 0x07},
    {"ESC[5H goes to column 1", "abc\x1b[5Hx", {{1, "abc"}, {5, "x"}}, 2, 5, 0x07},
    {"ESC[5;H does not move", "ab\x1b[5;Hc", {{1, "abc"}}, 4, 1, 0x07},
    {"ESC[5;;3H does not move", "ab\x1b[5;;3Hc", {{1, "abc"}}, 4, 1, 0x07},
    {"ESC[;5H shows 5H", "\x1b[;5H", {{1, "5H"}}, 3, 1, 0x07},
    {"f is H", "\x1b[3;7fx", {{3, "      x"}}, 8, 3, 0x07},
    {"a third number is ignored", "\x1b[5;3;7Hx", {{5, "  x"}}, 4, 5, 0x07},
    {"ESC[H goes home", "abc\x1b[Hx", {{1, "xbc"}}, 2, 1, 0x07},
    {"ESC[f goes home", "abc\r\nd\x1b[fx", {{1, "xbc"}, {2, "d"}}, 2, 1, 0x07},
    {"a column past the window is ignored", "ab\x1b[5;81Hc", {{1, "abc"}}, 4, 1, 0x07},
    {"the status rows are outside the window", "\x1b[24;1Hx", {{1, "x"}}, 2, 1, 0x07},
    {"row 0 is ignored", "ab\x1b[0;5Hc", {{1, "abc"}}, 4, 1, 0x07},
    {"one-step moves", "\x1b[5;5H\x1b[A\x1b[A\x1b[C\x1b[D\x1b[D\x1b[B", {}, 4, 4, 0x07},
    {"one-step moves at the edge are ignored", "\x1b[A\x1b[D", {}, 1, 1, 0x07},
    {"counted moves", "\x1b[10;10H\x1b[3A\x1b[5C\x1b[2B\x1b[4D", {}, 11, 9, 0x07},
    {"a move past the top does nothing", "\x1b[3;4H\x1b[5A", {}, 4, 3, 0x07},
    {"a move past the right does nothing", "\x1b[3;78H\x1b[3C", {}, 78, 3, 0x07},
    {"a move of 0 stays", "\x1b[3;3H\x1b[0A\x1b[0D", {}, 3, 3, 0x07},
    {"a huge count drops the move", "\x1b[5;1H\x1b[4294967300A", {}, 1, 5, 0x07},
    {"a huge row drops the move", "\x1b[3;3H\x1b[4294967297;1H", {}, 3, 3, 0x07},
    {"a huge column drops the move", "\x1b[3;3H\x1b[2;4294967297H", {}, 3, 3, 0x07},
    {"K clears to the end of the row", "abcdef\x1b[1;3H\x1b[K", {{1, "ab"}}, 3, 1, 0x07},
    {"ESC[0K does nothing", "abcdef\x1b[1;3H\x1b[0K", {{1, "abcdef"}}, 3, 1, 0x07},
    {"save and restore", "\x1b[5;10H\x1b[s\x1b[20;1H\x1b[u", {}, 10, 5, 0x07},
    {"restore before any save goes to 1, 1", "\x1b[5;10H\x1b[u", {}, 1, 1, 0x07},
    {"ESC[1s and ESC[1u do nothing", "\x1b[5;10H\x1b[1s\x1b[7;7H\x1b[1u\x1b[u", {}, 1, 1, 0x07},
    {"a colour sequence", "\x1b[0;5;1;31;40m", {}, 1, 1, 0x8C},
    {"4 has no effect", "\x1b[0;32;44m\x1b[1;4;37m", {}, 1, 1, 0x1F},
    {"ESC[m is dropped", "\x1b[0;1;33;44mx\x1b[my", {{1, "xy"}}, 3, 1, 0x1E},
    {"an empty parameter resets", "\x1b[0;1;33m\x1b[1;;5m", {}, 1, 1, 0x87},
    {"a trailing ';' resets", "\x1b[0;1;33m\x1b[1;m", {}, 1, 1, 0x07},
    {"a foreground keeps bright", "\x1b[0;1;35;41m\x1b[32m", {}, 1, 1, 0x4A},
    {"a background keeps blink", "\x1b[0;5;1;32m\x1b[46m", {}, 1, 1, 0xBA},
    {"unknown parameters have no effect", "\x1b[0;1;33;44m\x1b[2;38;48;8;90m", {}, 1, 1, 0x1E},
    {"a huge parameter has no effect", "\x1b[0;1;33;44m\x1b[4294967326m", {}, 1, 1, 0x1E},
    {"backspace in column 1", "\b\x7f", {}, 1, 1, 0x07},
    {"backspace erases", "abc\b", {{1, "ab"}}, 3, 1, 0x07},
    {"DEL erases", "abc\x7f\x7fX", {{1, "aX"}}, 3, 1, 0x07},
    {"backspace does not leave the row", "ab\r\n\b", {{1, "ab"}}, 1, 2, 0x07},
    {"TAB from column 1", "\tx", {{1, "        x"}}, 10, 1, 0x07},
    {"TAB from column 5", "abcd\t", {{1, "abcd"}}, 9, 1, 0x07},
    {"TAB from column 9", "\x1b[1;9H\t", {}, 17, 1, 0x07},
    {"TAB from column 80 wraps", "\x1b[1;80H\t", {}, 1, 2, 0x07},
    {"form feed clears", "abc\r\nd\fx", {{1, "x"}}, 2, 1, 0x07},
    {"NUL is ignored", "a\0b"s, {{1, "ab"}}, 3, 1, 0x07},
    {"ESC x shows both", "\x1bx", {{1, "\x1bx"}}, 3, 1, 0x07},
    {"ESC TAB shows both glyphs", "\x1b\t", {{1, "\x1b\t"}}, 3, 1, 0x07},
    {"ESC ESC [1m",
     "\x1b\x1b[1mA",
     {{1,
       "\x1b"
       "A"}},
     3,
     1,
     0x0F},
    {"ESC [ ESC drops the sequence", "\x1b[\x1b[1m", {{1, "[1m"}}, 4, 1, 0x07},
    {"ESC ends a parameter sequence", "\x1b[2\x1b[1mx", {{1, "[1mx"}}, 5, 1, 0x07},
    {"a full sequence still counts", "ab\x1b[" + kBoundary + "2J", {}, 1, 1, 0x07},
    {"a digit past the bound drops the sequence", "ab\x1b[" + kBoundary + "02J", {{1, "ab"}}, 3, 1, 0x07},
    {"a row cut short by the bound would be inside the window",
     "\x1b[5;5H\x1b[" + kBoundary.substr(1) + "100;1Hx",
     {{5, "    x"}},
     6,
     5,
     0x07},
    {"a huge number among colours drops them all", "\x1b[0;1;33;44m\x1b[1;99999;31m", {}, 1, 1, 0x1E},
};

struct Replayed {
  TextScreen Screen;
  LocalAnsi Ansi;
};

void Expect(const TextScreen& screen, const Transcript& t) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    std::string expected;
    for (const auto& [r, text] : t.Rows) {
      if (r == row) expected = text;
    }
    EXPECT_EQ(Trimmed(screen.RowText(row)), expected) << "row " << row;
  }
  EXPECT_EQ(screen.CursorX(), t.X);
  EXPECT_EQ(screen.CursorY(), t.Y);
  EXPECT_EQ(screen.Attr(), t.Attr);
}

void ExpectSame(const TextScreen& a, const TextScreen& b) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      ASSERT_EQ(a.At(column, row), b.At(column, row)) << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(a.CursorX(), b.CursorX());
  EXPECT_EQ(a.CursorY(), b.CursorY());
  EXPECT_EQ(a.Attr(), b.Attr());
}

// A transcript's name as a test name: letters and digits, the rest '_'.
std::string TestName(std::string_view name) {
  std::string id;
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
}

void PrintTo(const Transcript& t, std::ostream* os) { *os << t.Name; }

class LocalAnsiTranscript : public ::testing::TestWithParam<Transcript> {};

TEST_P(LocalAnsiTranscript, Whole) {
  const Transcript& t = GetParam();
  TextScreen screen = MainScreen();
  LocalAnsi ansi;
  ansi.Write(screen, t.Input);
  Expect(screen, t);
  EXPECT_EQ(ansi.Parser().CurrentState(), AnsiParser::State::kGround);
}

TEST_P(LocalAnsiTranscript, ByteByByte) {
  const Transcript& t = GetParam();
  TextScreen screen = MainScreen();
  LocalAnsi ansi;
  for (char c : t.Input) ansi.Char(screen, static_cast<uint8_t>(c));
  Expect(screen, t);
}

TEST_P(LocalAnsiTranscript, SplitAtEveryPoint) {
  const Transcript& t = GetParam();
  TextScreen whole = MainScreen();
  LocalAnsi wholeAnsi;
  wholeAnsi.Write(whole, t.Input);
  std::string_view input = t.Input;
  for (size_t at = 0; at <= input.size(); ++at) {
    TextScreen split = MainScreen();
    LocalAnsi ansi;
    ansi.Write(split, input.substr(0, at));
    ansi.Write(split, input.substr(at));
    SCOPED_TRACE("split at " + std::to_string(at));
    ExpectSame(split, whole);
  }
}

INSTANTIATE_TEST_SUITE_P(LocalAnsi, LocalAnsiTranscript, ::testing::ValuesIn(kTranscripts),
                         [](const ::testing::TestParamInfo<Transcript>& info) { return TestName(info.param.Name); });

TEST(LocalAnsi, TakeNumber) {
  struct Case {
    std::string_view Text;
    int Number;
    std::string_view Rest;
  };
  const Case cases[] = {
      {"", 0, ""},
      {";5", 0, ";5"},
      {"23;1", 23, ";1"},
      {"007", 7, ""},
      {"9999", 9999, ""},
      {"10000", kNumberCap, ""},
      {"4294967297;2", kNumberCap, ";2"},
  };
  for (const Case& c : cases) {
    TakenNumber taken = TakeNumber(c.Text);
    EXPECT_EQ(taken.Number, c.Number) << c.Text;
    EXPECT_EQ(taken.Rest, c.Rest) << c.Text;
  }
  EXPECT_EQ(TakeNumber(std::string(5000, '9')).Number, kNumberCap);
}

// PC colour order to the ANSI colour digit, as the door sends colours.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

std::string ColourSequence(int attr) {
  std::string code = "\x1b[0";
  if (attr & 0x80) code += ";5";
  if (attr & 0x08) code += ";1";
  code += ";3"s + kAnsiDigit[attr & 0x07];
  code += ";4"s + kAnsiDigit[(attr >> 4) & 0x07];
  return code + "m";
}

TEST(LocalAnsi, EveryColourSequenceSetsItsAttribute) {
  for (int attr = 0; attr < 256; ++attr) {
    TextScreen screen = MainScreen();
    screen.SetAttr(static_cast<uint8_t>(~attr));
    LocalAnsi ansi;
    ansi.Write(screen, ColourSequence(attr));
    EXPECT_EQ(screen.Attr(), attr) << "attribute " << attr;
    EXPECT_EQ(screen.CursorX(), 1);
    EXPECT_EQ(Trimmed(screen.RowText(1)), "");
  }
}

// Every colour sequence carried out counts, whether or not its parameters
// change anything here; no other sequence and no text does.
TEST(LocalAnsi, ColourSequencesAreCounted) {
  TextScreen screen = MainScreen();
  LocalAnsi ansi;
  ansi.Write(screen, "\x1b[0;1;31;40m\x1b[4m");
  EXPECT_EQ(ansi.ColourSequences(), 2u);
  ansi.Write(screen, "text\x1b[2J\x1b[5C\x1b[3;4H\x1b[K\x1b[s\x1b[u");
  EXPECT_EQ(ansi.ColourSequences(), 2u);
}

TEST(LocalAnsi, ClearingUsesTheCurrentAttributeAndSparesTheStatusRows) {
  for (std::string_view clear : {"\x1b[2J", "\f"}) {
    TextScreen screen = MainScreen();
    LocalAnsi ansi;
    screen.SetWindow({1, 24, 80, 25});
    screen.Write("status");
    screen.SetWindow(kMainWindow);
    ansi.Write(screen, "text\x1b[0;1;33;44m");
    ansi.Write(screen, clear);
    EXPECT_EQ(screen.At(1, 1), (Cell{' ', 0x1E}));
    EXPECT_EQ(screen.At(80, 23), (Cell{' ', 0x1E}));
    EXPECT_EQ(Trimmed(screen.RowText(24)), "status");
  }
}

TEST(LocalAnsi, PositionsAreRelativeToTheWindow) {
  TextScreen screen;
  screen.SetWindow({11, 5, 50, 10});
  LocalAnsi ansi;
  // Row 7 is outside the six-row window, so the y follows the first x and
  // the restored cursor writes the second x over it.
  ansi.Write(screen, "\x1b[2;3Hx\x1b[s\x1b[7;1Hy\x1b[ux");
  EXPECT_EQ(screen.At(13, 6).Char, 'x');
  EXPECT_EQ(screen.At(14, 6).Char, 'x');
  EXPECT_EQ(ansi.SavedCursorRow(), 2);
  EXPECT_EQ(ansi.SavedCursorColumn(), 4);
}

TEST(LocalAnsi, BellRingsAndDrawsNothing) {
  TextScreen screen = MainScreen();
  LocalAnsi ansi;
  ansi.Write(screen, "\a\x1b\a");
  EXPECT_EQ(screen.Bells(), 2u);
  EXPECT_EQ(Trimmed(screen.RowText(1)), "\x1b");
}

TEST(LocalAnsi, LongParameterStringsAreBounded) {
  TextScreen screen = MainScreen();
  LocalAnsi ansi;
  ansi.Write(screen, "\x1b[0;1;33;44m\x1b[");
  for (int i = 0; i < 10000; ++i) {
    ansi.Write(screen, i % 2 ? ";" : "31");
    ASSERT_LE(ansi.Parser().PendingLength(), AnsiParser::kMaxPending);
  }
  ansi.Write(screen, "mx");
  EXPECT_EQ(screen.Attr(), 0x1E);  // the sequence was dropped, its final with it
  EXPECT_EQ(Trimmed(screen.RowText(1)), "x");
}

class LocalAnsiOnTheHost : public DoorTest {};

TEST_F(LocalAnsiOnTheHost, ASequenceSplitOverTwoWrites) {
  LocalAnsiWrite("a\x1b");
  LocalAnsiWrite("[1mb");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(host.Screen().Attr(), 0x0F);
  EXPECT_EQ(host.Screen().At(2, 1).Attr, 0x0F);
}

TEST_F(LocalAnsiOnTheHost, CharactersOneAtATime) {
  for (char c : std::string_view("\x1b[3;5Hz")) LocalAnsiChar(static_cast<uint8_t>(c));
  EXPECT_EQ(Row(3), "    z");
}

TEST_F(LocalAnsiOnTheHost, ResetForgetsThePendingSequenceAndTheSavedCursor) {
  LocalAnsiWrite("\x1b[4;4H\x1b[s\x1b[");
  ResetLocalAnsi();
  LocalAnsiWrite("1m\x1b[u");
  EXPECT_EQ(Row(4), "   1m");
  EXPECT_EQ(host.Screen().CursorX(), 1);
  EXPECT_EQ(host.Screen().CursorY(), 1);
  EXPECT_EQ(host.Screen().Attr(), 0x07);
}

}  // namespace
}  // namespace door
