#include "door/host/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/host/cp437.h"
#include "support/caller_terminal.h"

namespace door {
namespace {

// A real terminal emulator that sees only the renderer's output (UTF-8).
// Whether the cursor shows and how often the bell rang are events of the
// emulator's screen, not state it can be asked for, and only this test
// wants them: they are followed here.
class Emulator : public support::CallerTerminal {
 public:
  Emulator()
      : CallerTerminal({.Rows = TextScreen::kRows, .Columns = TextScreen::kColumns, .Bytes = support::Charset::kUtf8}) {
    callbacks_.settermprop = &Emulator::OnTermProp;
    callbacks_.bell = &Emulator::OnBell;
    Listen(&callbacks_, this);
  }

  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible_ = value->boolean;
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<Emulator*>(user)->bells_;
    return 1;
  }

  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int bells_ = 0;
};

// The palette index a PC colour must show as: ANSI order, bright in 8-15.
int ExpectedIndex(int pcColour) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pcColour & 7] + ((pcColour & 8) != 0 ? 8 : 0);
}

int IndexOf(const VTermColor& colour) { return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1; }

// Compares the emulator's screen with the text screen, cell by cell.
void ExpectSameScreen(const Emulator& emulator, const TextScreen& screen, const std::string& where) {
  int mismatches = 0;
  for (int row = 1; row <= TextScreen::kRows && mismatches < 5; ++row) {
    for (int column = 1; column <= TextScreen::kColumns && mismatches < 5; ++column) {
      const Cell& want = screen.At(column, row);
      VTermScreenCell got = emulator.Cell(column, row);
      bool same = got.chars[0] == Cp437ToUnicode(want.Char) && got.width == 1 &&
                  IndexOf(got.fg) == ExpectedIndex(want.Attr & 0x0F) &&
                  IndexOf(got.bg) == ExpectedIndex((want.Attr >> 4) & 0x07) &&
                  got.attrs.blink == ((want.Attr & 0x80) != 0) && !got.attrs.bold && !got.attrs.reverse &&
                  !got.attrs.underline;
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << where << ": cell " << column << "," << row << " char " << int{want.Char} << " attr "
                      << int{want.Attr} << " shows U+" << std::hex << got.chars[0] << " fg " << std::dec
                      << IndexOf(got.fg) << " bg " << IndexOf(got.bg) << " blink " << got.attrs.blink;
      }
    }
  }
  EXPECT_EQ(emulator.CursorVisible(), screen.CursorVisible()) << where;
  if (screen.CursorVisible()) {
    EXPECT_EQ(emulator.CursorColumn(), screen.AbsoluteX()) << where;
    EXPECT_EQ(emulator.CursorRow(), screen.AbsoluteY()) << where;
  }
}

void Render(TerminalRenderer& renderer, const TextScreen& screen, Emulator& emulator) {
  std::string out;
  renderer.Render(screen, out);
  emulator.Receive(out);
}

TEST(TerminalRenderer, EveryGlyphIsDrawn) {
  // Cells put in directly: writing would take BEL, BS, CR and LF as controls.
  SavedRect glyphs{{1, 1, 80, 4}, std::vector<Cell>(320)};
  for (int b = 0; b < 256; ++b) glyphs.Cells[static_cast<size_t>(b)].Char = static_cast<uint8_t>(b);
  TextScreen screen;
  screen.Restore(glyphs);

  TerminalRenderer renderer;
  Emulator emulator;
  Render(renderer, screen, emulator);
  ExpectSameScreen(emulator, screen, "glyphs");
}

TEST(TerminalRenderer, EveryAttributeIsDrawn) {
  TextScreen screen;
  for (int a = 0; a < 256; ++a) {
    screen.GotoXY(a % 80 + 1, a / 80 + 1);
    screen.SetAttr(static_cast<uint8_t>(a));
    screen.Write('#');
  }
  // And every change from one attribute to another, in both orders.
  std::mt19937 random(437);
  for (int i = 320; i < 1999; ++i) {
    screen.GotoXY(i % 80 + 1, i / 80 + 1);
    screen.SetAttr(static_cast<uint8_t>(random()));
    screen.Write('x');
  }
  TerminalRenderer renderer;
  Emulator emulator;
  Render(renderer, screen, emulator);
  ExpectSameScreen(emulator, screen, "attributes");
}

TEST(TerminalRenderer, UnchangedScreenSendsNothing) {
  TextScreen screen;
  screen.Write("Welcome");
  TerminalRenderer renderer;
  std::string out;
  renderer.Render(screen, out);
  out.clear();
  renderer.Render(screen, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalRenderer, OneChangedCellSendsOnlyThatCell) {
  TextScreen screen;
  screen.SetAttr(0x1F);
  screen.ClearWindow();
  screen.Write("Score: 100");
  TerminalRenderer renderer;
  Emulator emulator;
  Render(renderer, screen, emulator);

  screen.GotoXY(40, 12);
  screen.SetAttr(0x4E);
  screen.Write(0xFE);
  std::string out;
  renderer.Render(screen, out);
  EXPECT_LE(out.size(), 30u) << out;
  emulator.Receive(out);
  ExpectSameScreen(emulator, screen, "one cell");
}

TEST(TerminalRenderer, CursorFollowsTheScreenAndHides) {
  TextScreen screen;
  TerminalRenderer renderer;
  Emulator emulator;
  screen.SetWindow({1, 1, 80, 23});
  screen.GotoXY(10, 5);
  Render(renderer, screen, emulator);
  ExpectSameScreen(emulator, screen, "visible");

  screen.SetCursorShape(TextScreen::kHiddenCursor);
  Render(renderer, screen, emulator);
  EXPECT_FALSE(emulator.CursorVisible());

  screen.SetCursorShape(TextScreen::kNormalCursor);
  screen.GotoXY(80, 23);
  Render(renderer, screen, emulator);
  ExpectSameScreen(emulator, screen, "shown again");
}

TEST(TerminalRenderer, BellsRingOncePerBellWritten) {
  TextScreen screen;
  TerminalRenderer renderer;
  Emulator emulator;
  screen.Write("\a\a");
  Render(renderer, screen, emulator);
  EXPECT_EQ(emulator.Bells(), 2);
  Render(renderer, screen, emulator);
  EXPECT_EQ(emulator.Bells(), 2);
  screen.Write("\a");
  Render(renderer, screen, emulator);
  EXPECT_EQ(emulator.Bells(), 3);
}

TEST(TerminalRenderer, FullRedrawRepairsALostTerminal) {
  TextScreen screen;
  screen.SetAttr(0x9A);
  screen.Write("Blinking bright green on blue");
  TerminalRenderer renderer;
  Emulator emulator;
  Render(renderer, screen, emulator);
  emulator.Receive("\x1b[0m\x1b[2J\x1b[7;7Hgarbage");
  renderer.ForceFullRedraw();
  Render(renderer, screen, emulator);
  ExpectSameScreen(emulator, screen, "after full redraw");
}

TEST(TerminalRenderer, NoticeThenTheScreenAgain) {
  TextScreen screen;
  screen.SetAttr(0x2F);
  screen.ClearWindow();
  screen.Write("The board");
  TerminalRenderer renderer;
  Emulator emulator;
  Render(renderer, screen, emulator);

  std::string out;
  renderer.RenderNotice("Too small\x1b[31m", out);
  EXPECT_EQ(out.find('\x1b', out.find("Too small")), std::string::npos);  // no control of its own
  emulator.Receive(out);
  EXPECT_EQ(emulator.Cell(1, 1).chars[0], U'T');
  EXPECT_FALSE(emulator.CursorVisible());

  Render(renderer, screen, emulator);
  ExpectSameScreen(emulator, screen, "after the notice");
}

// Random screens drawn frame after frame: the shadow, the cursor tracking
// (the last column above all) and the colour changes must stay in step with
// the terminal.
TEST(TerminalRenderer, RandomFramesStayInStep) {
  std::mt19937 random(1994);
  TextScreen screen;
  TerminalRenderer renderer;
  Emulator emulator;
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int frame = 0; frame < 300; ++frame) {
    int edits = pick(4) == 0 ? 200 : 1 + pick(6);
    for (int e = 0; e < edits; ++e) {
      switch (pick(10)) {
        case 0: screen.SetWindow({1, 1, 80, pick(2) == 0 ? 23 : 25}); break;
        case 1: screen.ClearWindow(); break;
        case 2: screen.SetCursorShape(pick(3) == 0 ? TextScreen::kHiddenCursor : TextScreen::kNormalCursor); break;
        case 3: screen.GotoXY(pick(2) == 0 ? 80 : 1 + pick(80), 1 + pick(23)); break;
        case 4: screen.SetAttr(static_cast<uint8_t>(random())); break;
        default: screen.Write(static_cast<uint8_t>(random())); break;
      }
    }
    Render(renderer, screen, emulator);
    ExpectSameScreen(emulator, screen, "frame " + std::to_string(frame));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace door
