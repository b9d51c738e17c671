// Running out of memory in the editor: the documented exit code, a line the user sees,
// the terminal given back as it was found and STRINGS.DAT as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "base/halt.h"
#include "tests/pty/ptyprogram.h"
#include "tests/support/board.h"

namespace {

struct Board : BoardDir {
  std::string Strings = StringsBytes({{0, "|07Board's own"}});
  Board() : BoardDir({.Definitions = SampleDefinitions()}) {
    SetStrings(Strings);
  }
};

// Memory runs out while a line is typed, after the editor has taken the terminal: the
// message stands on the final screen, which is left on the terminal as text.
TEST(OutOfMemoryE2E, WhileEditingTheTerminalIsGivenBack) {
  Board board;
  PtyProgram p;
  const termios before = p.Modes();
  PtyOptions o;
  o.Argv = {VLMSTR_HEAP_BUDGET_PATH};
  o.Cwd = board.Path;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitForText("ESC: exit")) << p.View.Dump();
  ASSERT_TRUE(p.View.AltScreen);
  p.Signal(SIGURG);  // from now on the heap holds no more than it holds now
  p.SendKey(VTERM_KEY_ENTER);
  p.Send("a line longer than any small string");
  p.SendKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
  EXPECT_EQ(p.TermSignal(), 0);
  EXPECT_EQ(p.ExitCode(), HeapOverflowExit);
  EXPECT_FALSE(p.View.AltScreen);
  EXPECT_TRUE(p.View.Contains("Not enough memory")) << p.View.Dump();
  EXPECT_TRUE(SameModes(before, p.Modes()));
  const size_t pasteOn = p.Output.rfind("\x1b[?2004h");
  EXPECT_NE(p.Output.find("\x1b[?2004l", pasteOn), std::string::npos) << "bracketed paste left on";
  EXPECT_EQ(ReadFile(board / "STRINGS.DAT"), board.Strings);
}

// Memory runs out before the terminal is taken: one line on standard error, nothing drawn.
TEST(OutOfMemoryE2E, BeforeTheTerminalIsTakenOneLine) {
  Board board;
  PtyProgram p;
  const termios before = p.Modes();
  PtyOptions o;
  o.Argv = {VLMSTR_HEAP_BUDGET_PATH};
  o.Cwd = board.Path;
  o.Env = {"VLM_HEAP_BUDGET=0"};
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
  EXPECT_EQ(p.ExitCode(), HeapOverflowExit);
  EXPECT_EQ(p.Output, "vlmstr: not enough memory; stopped\r\n");
  EXPECT_TRUE(SameModes(before, p.Modes()));
  EXPECT_EQ(ReadFile(board / "STRINGS.DAT"), board.Strings);
}

}  // namespace
