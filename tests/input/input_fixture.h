// Shared pieces of the input tests: a fresh set-up per test, screen text and (from tests/support) key scripts.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/exit_codes.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/console.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "tests/support/halt_catch.h"
#include "tests/support/keyscript.h"

inline std::string Repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Screen text of a span of cells (0-based screen column and row).
inline std::string ScreenText(int column, int row, int width) { return ScreenRowText(row).substr(column, width); }

// A fresh screen, window manager, keyboard and line editor for each test.
struct InputFixture : ::testing::Test {
  Window MainWin{};    // windows of a test live here so that TearDown can close them
  Window StatusWin{};
  void SetUp() override {
    CatchHalt();
    SetColourTextMode();
    InitWindows();
    ClearKeys();
  }
  void TearDown() override {
    ClearKeys();
    // A read stopped by the end of the scripted keys leaves its saved state pushed.
    while (DataAreaStack.Depth > 0) PopDataArea();
    for (Window* w : {&StatusWin, &MainWin})
      if (w->Handle != 0) {
        SelectWindow(*w);
        CloseWindow();
      }
  }
};
