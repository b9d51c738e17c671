// The line mode keeps every byte: what show writes of a prompt, given back to set, is the
// same prompt, under a locale with UTF-8 and under one without.
#include <gtest/gtest.h>

#include "tests/cli/board_support.h"

namespace {

// Every byte 1 to 255 over the prompts, four a prompt, with quotes and backslashes around.
std::string EveryByte() {
  return StringsBytesOf([](int k) {
    std::string s = k % 2 ? "\"" : "\\";
    for (int b = 1 + 4 * k; b <= 4 + 4 * k; ++b)
      if (b <= 255) s += static_cast<char>(b);
    return s + (k % 3 ? "\\\"" : " ");
  });
}

TEST(LineModeBytes, WhatShowShowsSetTakesBackUnderEveryLocale) {
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    SCOPED_TRACE(locale);
    Board b;
    WriteFile(b / "VLM-STR.DAT", DefsText(80, [](int) { return std::string("lstr"); }));
    const std::string before = EveryByte();
    b.SetStrings(before);
    std::string shows;
    for (int n = 1; n <= 80; ++n) shows += "show " + std::to_string(n) + "\n";
    RunOptions o{.Cwd = b.Path, .Env = {locale}};
    o.Input = &shows;
    const RunResult shown = RunProgram(VLMSTR_PATH, {"--line"}, o);
    ASSERT_EQ(shown.Code, 0) << shown.Out;
    if (std::string(locale) == "LC_ALL=C") {
      for (unsigned char c : shown.Out) ASSERT_LT(c, 0x80) << "a byte the terminal cannot show";
    }

    std::string sets;
    int n = 0;
    for (const std::string& line : Lines(shown.Out))
      if (line.rfind("Prompt: ", 0) == 0) sets += "set " + std::to_string(++n) + " " + line.substr(8) + "\n";
    ASSERT_EQ(n, 80);
    sets += "save\nquit\n";
    o.Input = &sets;
    const RunResult set = RunProgram(VLMSTR_PATH, {"--line"}, o);
    EXPECT_EQ(set.Code, 0) << set.Out;
    EXPECT_EQ(set.Out.find("failed"), std::string::npos) << set.Out;
    EXPECT_EQ(set.Out.find("1 unsaved"), std::string::npos) << set.Out;
    EXPECT_TRUE(b.Strings() == before);
  }
}

// set in the line mode says what set on the shell says: a text longer than the editor's
// line is stored with a warning; a refusal is in plain words.
TEST(LineModeSet, WarnsOfATextLongerThanTheEditorsLineAndRefusesInPlainWords) {
  Board b;
  WriteFile(b / "VLM-STR.DAT", DefsText(80, [](int k) { return std::string(k == 1 ? "Int 1-10" : "lstr"); }));
  const std::string input = "set 12 " + std::string(60, 'x') + "\nset 1 11\nquit!\n";
  RunOptions o{.Cwd = b.Path, .Env = {"LC_ALL=C.UTF-8"}};
  o.Input = &input;
  const RunResult r = RunProgram(VLMSTR_PATH, {"--line"}, o);
  EXPECT_NE(r.Out.find("\"\nwarning: 60 characters stored; the editor's line for a lstr item takes 49 (the slot holds "
                       "80)\n[ok, 1 unsaved]\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("\nNot set: item 1 takes a whole number from 1 to 10\n[failed, 1 unsaved]\n"), std::string::npos)
      << r.Out;
}

}  // namespace
