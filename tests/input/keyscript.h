// Scripted key presses for the input tests: plain characters type themselves,
// {Name} stands for a key without a character or a control key.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "tests/support/halt_catch.h"

struct NamedKey {
  const char* Name;
  KeyPress Key;
};

inline constexpr NamedKey NamedKeys[] = {
    {"Enter", {13, 0}},      {"Esc", {27, 0}},        {"BS", {8, 0}},          {"CtrlT", {20, 0}},
    {"CtrlBS", {127, 0}},    {"Tab", {9, 0}},         {"CtrlA", {1, 0}},       {"F1", {0, 59}},
    {"F10", {0, 68}},        {"Home", {0, 71}},       {"Up", {0, 72}},         {"PgUp", {0, 73}},
    {"Left", {0, 75}},       {"Right", {0, 77}},      {"End", {0, 79}},        {"Down", {0, 80}},
    {"PgDn", {0, 81}},       {"Ins", {0, 82}},        {"Del", {0, 83}},        {"CtrlLeft", {0, 115}},
    {"CtrlRight", {0, 116}}, {"CtrlEnd", {0, 117}},
};

// Pushes the script's keys; an unknown {Name} fails the test.
inline void PushScript(std::string_view script) {
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      PushKey({static_cast<uint8_t>(script[i]), 0});
      continue;
    }
    size_t close = script.find('}', i);
    ASSERT_NE(close, std::string_view::npos) << script;
    std::string_view name = script.substr(i + 1, close - i - 1);
    bool found = false;
    for (const NamedKey& k : NamedKeys)
      if (name == k.Name) {
        PushKey(k.Key);
        found = true;
      }
    ASSERT_TRUE(found) << "unknown key {" << name << "}";
    i = close;
  }
}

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
    InstallLineEditor();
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
