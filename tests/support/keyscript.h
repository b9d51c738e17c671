// Scripted key presses for headless tests: plain characters type themselves, {Name}
// stands for a key without a character or a control key.
#pragma once
#include <gtest/gtest.h>

#include <string_view>

#include "input/keyboard.h"

struct NamedKey {
  const char* Name;
  KeyPress Key;
};

inline constexpr NamedKey NamedKeys[] = {
    {"Enter", {13, 0}},      {"Esc", {27, 0}},        {"BS", {8, 0}},          {"CtrlT", {20, 0}},
    {"CtrlBS", {127, 0}},    {"Tab", {9, 0}},         {"CtrlA", {1, 0}},       {"F1", {0, 59}},
    {"F2", {0, 60}},         {"F10", {0, 68}},        {"Home", {0, 71}},       {"Up", {0, 72}},
    {"PgUp", {0, 73}},       {"Left", {0, 75}},       {"Right", {0, 77}},      {"End", {0, 79}},
    {"Down", {0, 80}},       {"PgDn", {0, 81}},       {"Ins", {0, 82}},        {"Del", {0, 83}},
    {"CtrlLeft", {0, 115}},  {"CtrlRight", {0, 116}}, {"CtrlEnd", {0, 117}},
    // Keys without a character whose scan codes are 2 and 3 (the abort box and picker take them).
    {"Scan2", {0, 2}},       {"Scan3", {0, 3}},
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
