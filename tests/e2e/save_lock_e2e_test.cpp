// Two real editors on one directory, and a STRINGS.DAT changed behind the editor's back:
// the second editor does not start, and F10 does not overwrite what it did not load.
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/halt.h"
#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

std::string Original() { return StringsBytes({{0, "First prompt"}, {1, "Second"}}); }

// Another editor in the same directory as e.
bool StartBeside(const Editor& e, PtyProgram& p) {
  PtyOptions o;
  o.Argv = {VLMSTR_PATH};
  o.Cwd = e.Dir.Path;
  return p.Start(o);
}

// The lock file's note and the removal of what a killed save left come once the first
// frame is out, with no key pressed.
TEST(SaveLockE2E, TheLockNoteAndTheSweepFollowTheFirstFrame) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(Original());
  const std::string leftover = e.Dir / ("STRINGS.DAT." + std::to_string(gone) + "-0.tmp");
  WriteFile(leftover, "half");
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  const std::string note = "pid " + std::to_string(e.P.Pid) + " uid " + std::to_string(::geteuid()) + "\n";
  EXPECT_TRUE(e.P.WaitFor([&] { return ReadFile(e.Dir / "STRINGS.LCK") == note && ::access(leftover.c_str(), F_OK) != 0; }))
      << ReadFile(e.Dir / "STRINGS.LCK");
  EXPECT_TRUE(e.Abort());
}

TEST(SaveLockE2E, ASecondEditorNamesTheFirstAndDoesNotStart) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(Original());
  ASSERT_TRUE(e.StartShown()) << e.P.Error;

  PtyProgram second;
  ASSERT_TRUE(StartBeside(e, second)) << second.Error;
  ASSERT_TRUE(second.WaitExit()) << second.View.Dump();
  EXPECT_EQ(second.ExitCode(), ExitLocked);
  // The message runs on into the next row of the 80 columns: compared without the blanks.
  auto unblanked = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  std::string shown;
  for (int row = 0; row < 25; ++row) shown += unblanked(second.View.RowText(row));
  EXPECT_NE(shown.find(unblanked("STRINGS.DAT is in use by another process (pid " + std::to_string(e.P.Pid) +
                                 ", uid " + std::to_string(::geteuid()) + ").")),
            std::string::npos)
      << second.View.Dump();
  EXPECT_FALSE(second.View.AltScreen);

  // The first goes on, saves, and the lock goes with it.
  e.Key(VTERM_KEY_ENTER);
  e.Type("Mine");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(2, 30, "Mine ")) << e.P.View.Dump();
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), ExitOk);
  EXPECT_EQ(SlotText(e.StringsFile(), 0), "Mine");

  PtyProgram third;
  ASSERT_TRUE(StartBeside(e, third)) << third.Error;
  ASSERT_TRUE(third.WaitForText("ESC: exit")) << third.View.Dump();
  EXPECT_TRUE(third.View.Contains("Mine")) << third.View.Dump();
  third.SendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(third.WaitForText("Abort Configuration")) << third.View.Dump();
  third.Send("y\r");
  ASSERT_TRUE(third.WaitExit());
  EXPECT_EQ(third.ExitCode(), ExitOk);
}

// STRINGS.DAT as another program leaves it: written whole beside it and renamed over it.
void ReplaceBehindTheEditor(const Editor& e, const std::string& bytes) {
  WriteFile(e.Dir / "other.tmp", bytes);
  ASSERT_EQ(::rename((e.Dir / "other.tmp").c_str(), (e.Dir / "STRINGS.DAT").c_str()), 0);
}

// Started on Original() with item 1 edited to "Mine" (not saved yet).
bool StartAndEditMine(Editor& e) {
  e.Definitions(editortest::DefinitionsText());
  e.Strings(Original());
  if (!e.StartShown()) return false;
  e.Key(VTERM_KEY_ENTER);
  e.Type("Mine");
  e.Key(VTERM_KEY_ENTER);
  return e.WaitCellsText(2, 30, "Mine ");
}

const std::string ChangedMessage = "STRINGS.DAT changed on disk since it was loaded* F10: save anyway, ESC: exit";

TEST(SaveLockE2E, AFileChangedOnDiskIsNotOverwrittenUntilF10Again) {
  Editor e;
  ASSERT_TRUE(StartAndEditMine(e)) << e.P.Error << e.P.View.Dump();
  const std::string theirs = StringsBytes({{0, "Theirs"}, {1, "Second"}});
  ReplaceBehindTheEditor(e, theirs);

  e.F(10);
  ASSERT_TRUE(e.WaitCellsText(22, 1, ChangedMessage)) << e.P.View.Dump();
  EXPECT_EQ(e.CellAttr(1, 22), 8);
  EXPECT_EQ(e.CellAttr(76, 22), 8);
  EXPECT_NE(e.P.View.RowText(23).find("ESC: exit"), std::string::npos) << "the status rows did not scroll";
  EXPECT_FALSE(e.P.Exited);
  EXPECT_EQ(e.StringsFile(), theirs);
  EXPECT_TRUE(e.WaitCellsText(2, 30, "Mine ")) << "the edit is kept\n" << e.P.View.Dump();

  // The second F10 saves what the editor holds.
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), ExitOk);
  std::string mine = Original();
  mine[6] = 4;
  mine.replace(7, 4, "Mine");
  EXPECT_EQ(e.StringsFile(), mine);
}

TEST(SaveLockE2E, AFileChangedOnDiskIsLeftAsItIsWithEsc) {
  Editor e;
  ASSERT_TRUE(StartAndEditMine(e)) << e.P.Error << e.P.View.Dump();
  // Written over in place, same length.
  std::string theirs = Original();
  theirs.replace(7, 5, "Other");
  {
    FILE* f = ::fopen((e.Dir / "STRINGS.DAT").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::fwrite(theirs.data(), 1, theirs.size(), f), theirs.size());
    ::fclose(f);
  }
  e.F(10);
  ASSERT_TRUE(e.WaitCellsText(22, 1, ChangedMessage)) << e.P.View.Dump();
  EXPECT_EQ(e.StringsFile(), theirs);
  ASSERT_TRUE(e.Abort()) << e.P.View.Dump();
  EXPECT_EQ(e.StringsFile(), theirs);
}

#endif

}  // namespace
}  // namespace editore2e
