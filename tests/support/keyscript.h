// Scripted key presses for headless tests: plain characters type themselves, {Name}
// stands for a key without a character or a control key, and {Paste}bytes{/Paste} is a
// bracketed paste of the bytes as a terminal sends it, through the key decoder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "input/keyboard.h"
#include "screen/keydecode.h"

struct NamedKey {
  const char* Name;
  KeyPress Key;
};

inline constexpr NamedKey NamedKeys[] = {
    {"Enter", {CharEnter, 0}},
    {"Esc", {CharEsc, 0}},
    {"BS", {CharBackspace, 0}},
    {"CtrlT", {CharCtrlT, 0}},
    {"CtrlBS", {CharCtrlBackspace, 0}},
    {"Tab", {CharTab, 0}},
    {"CtrlA", {CharCtrlA, 0}},
    {"CtrlY", {25, 0}},
    {"CtrlZ", {26, 0}},
    {"F1", {0, ScanF1}},
    {"F2", {0, ScanF2}},
    {"F3", {0, ScanF1 + 2}},
    {"F4", {0, ScanF1 + 3}},
    {"F5", {0, ScanF1 + 4}},
    {"F6", {0, ScanF1 + 5}},
    {"F7", {0, ScanF1 + 6}},
    {"F8", {0, ScanF1 + 7}},
    {"F9", {0, ScanF1 + 8}},
    {"F10", {0, ScanF10}},
    {"Home", {0, ScanHome}},
    {"Up", {0, ScanUp}},
    {"PgUp", {0, ScanPgUp}},
    {"Left", {0, ScanLeft}},
    {"Right", {0, ScanRight}},
    {"End", {0, ScanEnd}},
    {"Down", {0, ScanDown}},
    {"PgDn", {0, ScanPgDn}},
    {"Ins", {0, ScanIns}},
    {"Del", {0, ScanDel}},
    {"CtrlLeft", {0, ScanCtrlLeft}},
    {"CtrlRight", {0, ScanCtrlRight}},
    {"CtrlEnd", {0, ScanCtrlEnd}},
    // Keys without a character whose scan codes are 2 and 3 (the abort box and picker take them).
    {"Scan2", {0, ScanKey1}},
    {"Scan3", {0, ScanKey2}},
};

// The presses the terminal's decoder makes of a bracketed paste of these bytes.
inline std::vector<KeyPress> PastePresses(std::string_view bytes) {
  std::string all = "\x1b[200~" + std::string(bytes) + "\x1b[201~";
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(all.data()), all.size(), 0, out);
  return out;
}

// Pushes the script's keys; an unknown {Name} or an unclosed {Paste} fails the test.
inline void PushScript(std::string_view script) {
  constexpr std::string_view PasteOpen = "{Paste}", PasteClose = "{/Paste}";
  for (size_t i = 0; i < script.size(); ++i) {
    if (script.substr(i, PasteOpen.size()) == PasteOpen) {
      size_t from = i + PasteOpen.size(), close = script.find(PasteClose, from);
      ASSERT_NE(close, std::string_view::npos) << script;
      for (KeyPress k : PastePresses(script.substr(from, close - from))) PushKey(k);
      i = close + PasteClose.size() - 1;
      continue;
    }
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
