// What the local screen costs: the bytes and the time to draw a full screen
// of text, and to send one changed cell.
#include <benchmark/benchmark.h>

#include <string>

#include "door/host/terminal_renderer.h"
#include "door/host/text_screen.h"

namespace door {
namespace {

// A busy screen: text in changing colours on every row, the status line below.
TextScreen FullScreenOfText() {
  TextScreen screen;
  screen.SetWindow({1, 1, 80, 23});
  for (int row = 1; row <= 23; ++row) {
    screen.GotoXY(1, row);
    screen.SetAttr(static_cast<uint8_t>(0x10 * (row % 8) + 0x08 + row % 8));
    for (int column = 1; column <= 80; ++column) {
      if (column % 16 == 1) screen.SetAttr(static_cast<uint8_t>(screen.Attr() ^ 0x07));
      screen.Write(static_cast<uint8_t>(column % 5 == 0 ? 0xDB : 'A' + (row + column) % 26));
    }
  }
  screen.SetWindow({1, 24, 80, 25});
  screen.SetAttr(0x70);
  screen.ClearWindow();
  screen.Write(" Sysop                       Zembrit  1.0                  Time On  :   3");
  screen.SetWindow({1, 1, 80, 23});
  return screen;
}

void BM_FullScreen(benchmark::State& state) {
  TextScreen screen = FullScreenOfText();
  TerminalRenderer renderer;
  std::string out;
  for (auto _ : state) {
    out.clear();
    renderer.ForceFullRedraw();
    renderer.Render(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullScreen);

void BM_OneChangedCell(benchmark::State& state) {
  TextScreen screen = FullScreenOfText();
  TerminalRenderer renderer;
  std::string out;
  renderer.Render(screen, out);
  uint8_t glyph = '0';
  for (auto _ : state) {
    screen.GotoXY(40, 12);
    screen.SetAttr(0x1E);
    screen.Write(glyph);
    glyph = glyph == '9' ? '0' : static_cast<uint8_t>(glyph + 1);
    out.clear();
    renderer.Render(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_OneChangedCell);

void BM_UnchangedScreen(benchmark::State& state) {
  TextScreen screen = FullScreenOfText();
  TerminalRenderer renderer;
  std::string out;
  renderer.Render(screen, out);
  for (auto _ : state) {
    out.clear();
    renderer.Render(screen, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_UnchangedScreen);

}  // namespace
}  // namespace door
