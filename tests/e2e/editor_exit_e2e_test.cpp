// The editor end to end, its ways out: the abort question, F10 with the file's bytes
// and the sign-off, and a save that fails while the editor keeps running.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

// Drives a running editor by keys: a test lays down the definitions and strings files, starts the
// program, and waits for the screen to show an edit before sending a key that leaves or saves. The
// outcome is then judged by the exit code and by STRINGS.DAT's bytes, compared with the starting
// bytes built here. Both files must exist before the start, since the editor reads them as it
// comes up.
std::string Original() { return StringsBytes({{0, "First prompt"}, {44, "Forty-four"}}); }

TEST(EditorExitE2E, AbortBoxAsksWithNoHighlighted) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(Original());
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3));
  e.Key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(e.WaitCellsText(10, 20, "   Abort Configuration")) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitCellsText(12, 20, " Yes "));
  EXPECT_EQ(e.CellAttr(21, 12), 7);
  EXPECT_EQ(e.CellAttr(43, 12), 63);
  EXPECT_TRUE(e.CellsBlank(21, 1, 78));
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.P.WaitFor([&] { return !e.P.View.Contains("Abort Configuration"); })) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitHighlightOn(3)) << "back on the same item";
  // Now leave: Left then Enter ends with code 0 and writes nothing.
  e.Key(VTERM_KEY_ENTER);
  e.Type("Changed");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(3, 30, "Changed")) << e.P.View.Dump();
  e.Key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(e.P.WaitForText("Abort Configuration")) << e.P.View.Dump();
  e.Key(VTERM_KEY_LEFT);
  ASSERT_TRUE(e.P.WaitFor([&] { return e.CellAttr(21, 12) == 63; })) << e.P.View.Dump();
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), 0);
  EXPECT_EQ(e.StringsFile(), Original());
}

TEST(EditorExitE2E, F10SavesIntoTheRightSlotAndSignsOff) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(Original());
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  // Item 43: page 3, seventh row; it lives in slot 44.
  e.Key(VTERM_KEY_PAGEDOWN);
  e.Key(VTERM_KEY_PAGEDOWN);
  for (int i = 0; i < 6; ++i) e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(8)) << e.P.View.Dump();
  ASSERT_EQ(e.CellsText(8, 1, 12), "43.  Item 43");
  e.Key(VTERM_KEY_ENTER);
  e.Type("Saved");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(8, 30, "Saved ")) << e.P.View.Dump();
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), 0);
  std::string expected = Original();
  expected[6 + 81 * 44] = 5;
  expected.replace(7 + 81 * 44, 5, "Saved");
  EXPECT_EQ(e.StringsFile(), expected);
  EXPECT_FALSE(e.P.View.AltScreen);
  EXPECT_TRUE(e.P.View.Contains("xR/QB!")) << e.P.View.Dump();
}

TEST(EditorExitE2E, SaveIntoAReadOnlyFileShowsTheErrorAndGoesOn) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(Original());
  // Root may write any file: run the editor as an ordinary user then.
  int user = -1;
  if (::geteuid() == 0) {
    user = OtherUser;
    ASSERT_EQ(::chmod(e.Dir.Path.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((e.Dir / "STRINGS.DAT").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((e.Dir / "VLM-STR.DAT").c_str(), 0666), 0);
  }
  ASSERT_TRUE(e.Start(user)) << e.P.Error;
  ASSERT_TRUE(e.P.WaitForText("ESC: exit")) << e.P.View.Dump();
  e.Key(VTERM_KEY_ENTER);
  e.Type("Kept");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(2, 30, "Kept ")) << e.P.View.Dump();
  ASSERT_EQ(::chmod((e.Dir / "STRINGS.DAT").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(e.Dir.Path.c_str(), 0555), 0);
  e.F(10);
  ASSERT_TRUE(e.WaitCellsText(22, 1, "Error saving STRINGS.DAT*  Permission denied*  Press any key...")) << e.P.View.Dump();
  EXPECT_EQ(e.CellAttr(1, 22), 8);
  EXPECT_EQ(e.CellAttr(28, 22), 8);
  EXPECT_EQ(e.CellAttr(48, 22), 15);
  e.Type(" ");
  ASSERT_TRUE(e.P.WaitFor([&] { return e.CellsBlank(22, 1, 78); })) << e.P.View.Dump();
  EXPECT_FALSE(e.P.Exited);
  EXPECT_EQ(e.StringsFile(), Original());
  // The cause fixed, F10 again saves the edit that was kept.
  ASSERT_EQ(::chmod(e.Dir.Path.c_str(), 0777), 0);
  ASSERT_EQ(::chmod((e.Dir / "STRINGS.DAT").c_str(), 0666), 0);
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), 0);
  EXPECT_EQ(SlotText(e.StringsFile(), 0), "Kept");
}

#endif

}  // namespace
}  // namespace editore2e
