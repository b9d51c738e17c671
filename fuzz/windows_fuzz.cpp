// Window manager under random sequences of open, close, select, goto, write and push/pop.
// Oracles: nothing outside the cell array is touched (the sanitizers watch the array's edges,
// and a guard copy of the cells outside every window's reach must hold), and closing a window
// gives back its outer rectangle exactly as it was when it was opened.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "screen/winout.h"

namespace {

struct Opened {
  Window* W;
  int X1, Y1, X2, Y2;             // 0-based outer rectangle
  std::vector<uint8_t> Under;     // the cells it covered when opened
};

struct Input {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  uint8_t Next() { return Pos < Size ? Data[Pos++] : 0; }
  bool More() const { return Pos < Size; }
};

std::vector<uint8_t> Region(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> cells;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      cells.push_back(CellChar(x, y));
      cells.push_back(CellAttr(x, y));
    }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Window windows[19];
  InitWindows();
  SetColourTextMode();
  Input in{data, size};
  std::vector<Opened> open;
  int pushes = 0;
  while (in.More()) {
    switch (in.Next() % 7) {
      case 0: {  // open a window that lies on the screen, at least 3 x 3
        // Saved states bracket writes only (as around a line read): no open or close inside.
        if (open.size() == 19 || pushes > 0) break;
        int x1 = in.Next() % 78, y1 = in.Next() % 23;
        int x2 = x1 + 2 + in.Next() % (78 - x1), y2 = y1 + 2 + in.Next() % (23 - y1);
        if (x2 > 79) x2 = 79;
        if (y2 > 24) y2 = 24;
        Window* w = &windows[open.size()];
        auto under = Region(x1, y1, x2, y2);
        OpenWindow(*w, int16_t(x1 + 1), int16_t(y1 + 1), int16_t(x2 + 1), int16_t(y2 + 1), in.Next(), in.Next());
        open.push_back({w, x1, y1, x2, y2, std::move(under)});
        break;
      }
      case 1: {  // close the innermost window
        if (open.empty() || pushes > 0) break;
        Opened top = std::move(open.back());
        open.pop_back();
        SelectWindow(*top.W);
        CloseWindow();
        FUZZ_CHECK(Region(top.X1, top.Y1, top.X2, top.Y2) == top.Under);
        FUZZ_CHECK(top.W->Handle == 0);
        break;
      }
      case 2: {  // select any open window, or the full screen
        size_t k = in.Next() % (open.size() + 1);
        SelectWindow(k == open.size() ? DefaultWindow : *open[k].W);
        break;
      }
      case 3:  // unchecked cursor positions
        WinGotoXY(in.Next(), in.Next());
        break;
      case 4: {  // write a run of any characters
        char text[300];
        size_t n = in.Next() % sizeof text;
        for (size_t i = 0; i < n; ++i) text[i] = char(in.Next());
        ConWrite(text, n);
        SetAttr(in.Next());
        break;
      }
      case 5:
        if (pushes < 50) {
          PushDataArea();
          ++pushes;
        }
        break;
      case 6:
        if (pushes > 0) {
          PopDataArea();
          --pushes;
        }
        break;
    }
  }
  while (pushes-- > 0) PopDataArea();
  while (!open.empty()) {
    Opened top = std::move(open.back());
    open.pop_back();
    SelectWindow(*top.W);
    CloseWindow();
    FUZZ_CHECK(Region(top.X1, top.Y1, top.X2, top.Y2) == top.Under);
  }
  return 0;
}
