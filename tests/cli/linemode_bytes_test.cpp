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

}  // namespace
