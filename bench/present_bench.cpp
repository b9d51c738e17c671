// What presenting costs on the wire: the bytes (and time) the terminal layer sends for a
// one-cell change, a row of 24 attribute changes and a whole new screen, against a naive
// renderer that repaints every cell with its full colours each time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "screen/engine.h"
#include "screen/terminal.h"
#include "screen/terminal_internal.h"

namespace {

void Put(int col, int row, uint8_t ch, uint8_t attr) {
  ScreenBuffer[(row * ScreenColumns + col) * 2] = ch;
  ScreenBuffer[(row * ScreenColumns + col) * 2 + 1] = attr;
}

// A screen like the editor's: a framed list of numbered items with coloured previews,
// a status box and a key bar. page shifts the texts so that a new page differs everywhere.
void DrawPage(int page) {
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, ' ', 7);
  for (int c = 0; c < ScreenColumns; ++c) {
    Put(c, 0, 0xC4, 3);
    Put(c, 19, 0xC4, 3);
    Put(c, 20, 0xC4, 8);
    Put(c, 22, 0xC4, 8);
  }
  for (int r = 1; r < 19; ++r) {
    Put(0, r, 0xB3, 3);
    Put(79, r, 0xB3, 3);
    char line[80];
    std::snprintf(line, sizeof line, "%2d. Prompt number %-3d", page * 18 + r, (page * 7 + r) % 100);
    for (int i = 0; line[i] != 0; ++i) Put(2 + i, r, static_cast<uint8_t>(line[i]), 7);
    for (int i = 0; i < 40; ++i)
      Put(30 + i, r, static_cast<uint8_t>('a' + (i + r + page) % 26), static_cast<uint8_t>(1 + (i / 8 + r + page) % 15));
  }
  const char* keys = "F1 Edit  F10 Save  Esc Quit  PgUp/PgDn Page";
  for (int i = 0; keys[i] != 0; ++i) Put(2 + i, 24, static_cast<uint8_t>(keys[i]), 112);
}

// One cell per item of work, each with its full SGR: what a renderer without a memory sends.
void NaiveRepaint(std::string& out) {
  out += "\x1b[H\x1b[2J";
  auto ansi = [](int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc >> 2) & 1); };
  for (int r = 0; r < ScreenRows; ++r) {
    char b[32];
    out.append(b, static_cast<size_t>(std::snprintf(b, sizeof b, "\x1b[%d;1H", r + 1)));
    for (int c = 0; c < ScreenColumns; ++c) {
      uint8_t ch = CellChar(c, r), at = CellAttr(c, r);
      int fg = at & 15, bg = (at >> 4) & 7;
      out.append(b, static_cast<size_t>(std::snprintf(b, sizeof b, "\x1b[0;%d;%dm", (fg & 8 ? 90 : 30) + ansi(fg & 7),
                                                      40 + ansi(bg))));
      out.append(b, Cp437Utf8(ch, b));
    }
  }
}

// A shown page; answers the bytes of the next present after change().
template <typename F>
size_t BytesAfter(F change) {
  TermSetRendering(16, true);
  DrawPage(0);
  TermSetCursor(2, 1);
  TermInvalidate();
  std::string frame;
  TermPresentTo(frame);
  change();
  frame.clear();
  TermPresentTo(frame);
  return frame.size();
}

void OneCell() { Put(40, 10, 'Z', 15); }
void RowOf24Attributes() {
  for (int c = 2; c < 26; ++c) Put(c, 5, CellChar(c, 5), 63);
}
void NewPage() { DrawPage(1); }
void InvalidatedNewPage() {
  DrawPage(1);
  TermInvalidate();
}

// Presents alternately the page before and after change(), so every timed present sends
// one change's worth (the two screens are prepared outside the timing).
template <typename F>
void BenchPresent(benchmark::State& state, F change, bool invalidate) {
  static uint8_t before[sizeof ScreenBuffer], after[sizeof ScreenBuffer];
  TermSetRendering(16, true);
  DrawPage(0);
  std::memcpy(before, ScreenBuffer, sizeof before);
  change();
  std::memcpy(after, ScreenBuffer, sizeof after);
  std::memcpy(ScreenBuffer, before, sizeof before);
  TermInvalidate();
  std::string frame;
  TermPresentTo(frame);
  size_t bytes = 0;
  bool flip = true;
  for (auto _ : state) {
    std::memcpy(ScreenBuffer, flip ? after : before, sizeof ScreenBuffer);
    flip = !flip;
    if (invalidate) TermInvalidate();
    frame.clear();
    TermPresentTo(frame);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PresentOneCell(benchmark::State& s) { BenchPresent(s, OneCell, false); }
void BM_PresentRowOf24Attributes(benchmark::State& s) { BenchPresent(s, RowOf24Attributes, false); }
void BM_PresentNewScreen(benchmark::State& s) { BenchPresent(s, NewPage, false); }
void BM_PresentFullRepaint(benchmark::State& s) { BenchPresent(s, NewPage, true); }
void BM_NaiveFullRepaint(benchmark::State& state) {
  DrawPage(1);
  size_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    out.clear();
    NaiveRepaint(out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_PresentOneCell);
BENCHMARK(BM_PresentRowOf24Attributes);
BENCHMARK(BM_PresentNewScreen);
BENCHMARK(BM_PresentFullRepaint);
BENCHMARK(BM_NaiveFullRepaint);

}  // namespace

int main(int argc, char** argv) {
  DrawPage(1);
  std::string naive;
  NaiveRepaint(naive);
  std::printf("bytes written by one present (80x25, 16 colours, UTF-8)\n");
  std::printf("  %-34s %6zu\n", "one-cell change", BytesAfter(OneCell));
  std::printf("  %-34s %6zu\n", "one row of 24 attribute changes", BytesAfter(RowOf24Attributes));
  std::printf("  %-34s %6zu\n", "full new screen (diff)", BytesAfter(NewPage));
  std::printf("  %-34s %6zu\n", "full repaint (after invalidate)", BytesAfter(InvalidatedNewPage));
  std::printf("  %-34s %6zu\n", "naive full repaint", naive.size());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
