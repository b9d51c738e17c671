// vlmstr -C DIR without a command: the editor, reading and writing both files in DIR.
#include <gtest/gtest.h>

#include "tests/pty/ptyprogram.h"
#include "tests/support/board.h"

namespace {

// The program runs with an empty directory as its working directory while -C names the board, so a
// path taken from the wrong place shows up as a stray file.
TEST(EditorInDirectory, ReadsAndSavesTheBoardInDirAndNowhereElse) {
  BoardDir board({.Definitions = SampleDefinitions()}, "vlmstr-cli");
  ScratchDir elsewhere("vlmstr-cli");
  PtyProgram p;
  PtyOptions o;
  o.Argv = {VLMSTR_PATH, "-C", board.Path};
  o.Cwd = elsewhere.Path;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitForText("Press Enter to go on")) << p.View.Dump();
  p.Send("\r");
  p.Send("Saved here\r");
  ASSERT_TRUE(p.WaitForText("Saved here")) << p.View.Dump();
  p.SendKey(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(p.WaitExit());
  EXPECT_TRUE(WIFEXITED(p.Status) && WEXITSTATUS(p.Status) == 0);
  const std::string strings = ReadFile(board / "STRINGS.DAT");
  // 6 bytes of version and 80 slots of 81 bytes make 6486. The first slot starts at offset 6 with
  // its length byte, 0x0A for ten characters.
  ASSERT_EQ(strings.size(), 6486u);
  EXPECT_EQ(strings.substr(6, 11), "\x0ASaved here");
  EXPECT_TRUE(ListDir(elsewhere.Path).empty());
}

}  // namespace
