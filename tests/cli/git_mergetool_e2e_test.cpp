// git mergetool with the README's recipe, at a terminal: the conflict resolved in resolve's
// dialogue, then the commit holds the chosen prompts byte for byte.
#include <gtest/gtest.h>

#include "tests/cli/git_support.h"
#include "tests/pty/ptyprogram.h"

namespace {

// git mergetool --tool=TOOL in the conflicted repository, at a terminal.
bool StartMergetool(PtyProgram& p, const Conflicted& t, const std::string& tool) {
  PtyOptions o;
  o.Argv = {GitPath, "mergetool", "--tool=" + tool};
  o.Env = t.Git.Env();
  o.Cwd = t.Repo;
  return p.Start(o);
}

TEST(GitMergetool, TheDialogueAtATerminalEndsInACommitOfTheChosenPrompts) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  PtyProgram p;
  ASSERT_TRUE(StartMergetool(p, t, "vlmstr")) << p.Error;
  ASSERT_TRUE(p.WaitForText("Conflict 1 of 2")) << p.View.Dump();
  ASSERT_TRUE(p.WaitForText("Take o (ours), t (theirs), b (base), n TEXT (a new prompt) or q (quit)?")) << p.View.Dump();
  EXPECT_TRUE(p.View.Contains("theirs:  1 Item 1                              \"theirs one, longer\"")) << p.View.Dump();
  p.Send("t\r");
  ASSERT_TRUE(p.WaitForText("Conflict 2 of 2")) << p.View.Dump();
  p.Send("n yes\r");
  ASSERT_TRUE(p.WaitExit(std::chrono::seconds(10))) << p.View.Dump();
  EXPECT_EQ(p.ExitCode(), 0) << p.Output;

  // mergetool has added the file; the commit goes on as usual.
  EXPECT_EQ(t.Git.Git(t.Repo, {"diff", "--name-only", "--diff-filter=U"}).Out, "");
  t.Git.Git(t.Repo, {"commit", "-q", "--no-edit"});
  EXPECT_TRUE(t.Git.Git(t.Repo, {"show", "HEAD:boards/main/STRINGS.DAT"}).Out ==
              WithSlot(SlotFrom(t.Merged, 0, t.Theirs), 4, "Yes"));
  EXPECT_TRUE(t.Strings() == WithSlot(SlotFrom(t.Merged, 0, t.Theirs), 4, "Yes"));
}

// The full-screen form: the conflicts listed with their three sides in their colours; a key
// takes a side, F10 ends once each has one.
TEST(GitMergetool, TheFullScreenListEndsInACommitOfTheChosenSides) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  t.Git.Git(t.Repo, {"config", "mergetool.vlmstr-screen.cmd", std::string(VLMSTR_PATH) + " resolve --screen \"$MERGED\""});
  t.Git.Git(t.Repo, {"config", "mergetool.vlmstr-screen.trustExitCode", "true"});
  PtyProgram p;
  ASSERT_TRUE(StartMergetool(p, t, "vlmstr-screen")) << p.Error;
  ASSERT_TRUE(p.WaitForText("Conflicts in boards/main/STRINGS.DAT")) << p.View.Dump();
  ASSERT_TRUE(p.WaitForText("2 conflicts, 2 without a side.")) << p.View.Dump();
  EXPECT_TRUE(p.View.Contains("theirs   theirs one, longer")) << p.View.Dump();
  EXPECT_TRUE(p.View.Contains(" 5.  Item 5")) << p.View.Dump();
  p.Send("t");
  ASSERT_TRUE(p.WaitForText("2 conflicts, 1 without a side.")) << p.View.Dump();
  EXPECT_TRUE(p.View.Contains("takes theirs")) << p.View.Dump();
  // Item 1's rows: its name on screen row 2, then base, ours and theirs. The side taken
  // stands out as the highlight does; the previews start in the page's dark grey.
  EXPECT_EQ(p.View.RowText(5).substr(0, 11), "\xE2\x94\x82  theirs") << p.View.Dump();
  EXPECT_EQ(p.View.CellBg(3, 5), 6);  // cyan, as the terminal numbers it
  EXPECT_EQ(p.View.CellBg(3, 4), 0);
  EXPECT_EQ(p.View.CellFg(12, 4), 8);
  p.SendKey(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(p.WaitForText("1 conflict has no side yet")) << p.View.Dump();
  p.Send("b");
  ASSERT_TRUE(p.WaitForText("2 conflicts, 0 without a side.")) << p.View.Dump();
  p.SendKey(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(p.WaitExit(std::chrono::seconds(10))) << p.View.Dump();
  EXPECT_EQ(p.ExitCode(), 0) << p.Output;

  t.Git.Git(t.Repo, {"commit", "-q", "--no-edit"});
  const std::string want = SlotFrom(SlotFrom(t.Merged, 0, t.Theirs), 4, t.Base);
  EXPECT_TRUE(t.Git.Git(t.Repo, {"show", "HEAD:boards/main/STRINGS.DAT"}).Out == want);
  EXPECT_TRUE(t.Strings() == want);
}

}  // namespace
