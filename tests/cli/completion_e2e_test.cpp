// The bash completion in an interactive bash on a terminal, as a user meets it: what Tab
// Tab lists, and in which order; and the script is clean under shellcheck.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"

namespace {

// Made at build time beside the program: build/packaging/vlmstr.bash.
const std::string Script =
    std::filesystem::path(VLMSTR_PATH).parent_path().parent_path().string() + "/packaging/vlmstr.bash";

TEST(CompletionOnATerminal, ItemNumbersAreListedInNumericOrder) {
  if (RunProgram("/usr/bin/env", {"bash", "-c", "complete -o nosort -W x x"}).Code != 0)
    GTEST_SKIP() << "this bash has no -o nosort";
  PtyProgram p;
  // Row by row, so that the first row of the list shows the order.
  ASSERT_TRUE(p.Start({.Argv = {"/usr/bin/env", "bash", "--norc", "--noprofile", "-i"},
                       .Env = {"PS1=$ ", "INPUTRC=/dev/null", "HISTFILE=/dev/null"}}))
      << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return p.View.RowText(0) == "$"; })) << p.Output;
  p.Send("bind 'set print-completions-horizontally on'; bind 'set completion-query-items 200'; source " + Script +
         "; clear\r");
  ASSERT_TRUE(p.WaitFor([&] { return p.View.RowText(0) == "$"; }));
  p.Send("vlmstr show \t\t");
  ASSERT_TRUE(p.WaitForText("80")) << p.Output;
  bool listed = false;
  for (int row = 0; row < p.View.Rows && !listed; ++row) {
    const std::string text = p.View.RowText(row);
    if (text.rfind("1 ", 0) != 0) continue;
    listed = true;
    // 1, 2, 3 ... and not 1, 10, 11 as a text sort gives.
    std::string words;
    for (char c : text) words += c == ' ' && !words.empty() && words.back() == ' ' ? "" : std::string(1, c);
    EXPECT_EQ(words.substr(0, 8), "1 2 3 4 ") << text;
  }
  EXPECT_TRUE(listed) << p.Output;
  // The line run (vlmstr need not be on PATH), then the shell left.
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor([&] { return p.Output.rfind("$ ") + 2 == p.Output.size(); })) << p.Output;
  p.Send("exit\r");
  EXPECT_TRUE(p.WaitExit()) << p.Output;
}

TEST(CompletionScript, ShellcheckFindsNothing) {
  if (RunProgram("/usr/bin/env", {"shellcheck", "--version"}).Code != 0)
    GTEST_SKIP() << "no shellcheck (scripts/deps installs it)";
  const RunResult r = RunProgram("/usr/bin/env", {"shellcheck", "-s", "bash", Script});
  EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "");
}

}  // namespace
