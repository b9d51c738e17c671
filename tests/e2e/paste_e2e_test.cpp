// The editor end to end, pasting: a bracketed paste is text for the line being edited
// and nothing anywhere else. The pastes are sent as the terminal's bracketed bytes.
#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

std::string Paste(const std::string& bytes) { return "\x1b[200~" + bytes + "\x1b[201~"; }

// Bytes that act as keys when typed: Esc, Enter, F10, PgDn, Down, Left, Right, y.
const std::string KeyLike = "\x1b" "\r" "\x1b[21~" "\x1b[6~" "\x1b[B" "\x1b[D" "\x1b[C" "y";

TEST(PasteE2E, LinesPastedIntoAnEditJoinWithBlanksAndNoKeyActs) {
  Editor e;
  ASSERT_TRUE(e.StartEditingFirstItem()) << e.P.Error << e.P.View.Dump();

  e.Type(Paste("first line\r\n" + KeyLike + "\r\nsecond\r\n"));
  e.Type("!");  // typed after the paste: still the same line
  const std::string line = "first line  [21~[6~[B[D[Cy second!";  // the Enter in it is a blank too
  ASSERT_TRUE(e.WaitCellsText(2, 30, line + " ")) << e.P.View.Dump();
  EXPECT_FALSE(e.P.View.Contains("Abort Configuration"));

  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.P.WaitFor([&] { return e.CellsBlank(21, 1, 78); })) << e.P.View.Dump();
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), 0);
  EXPECT_EQ(SlotText(e.StringsFile(), 0), line);
}

TEST(PasteE2E, PasteIntoAnEditKeepsToTheLengthLimit) {
  Editor e;
  ASSERT_TRUE(e.StartEditingFirstItem()) << e.P.Error << e.P.View.Dump();
  e.Type(Paste(std::string(30, 'a') + "\r\n" + std::string(30, 'b')));
  e.Key(VTERM_KEY_ENTER);
  const std::string line = std::string(30, 'a') + " " + std::string(18, 'b');  // 49 characters
  ASSERT_TRUE(e.P.WaitFor([&] { return e.CellsBlank(21, 1, 78); })) << e.P.View.Dump();
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(SlotText(e.StringsFile(), 0), line);
}

// On the list and in the abort question a paste does nothing: a key typed after it is
// the first to act. Had the paste's Esc, F10, PgDn or y Enter acted, the typed keys
// would not find the screen they expect.
TEST(PasteE2E, PasteOnTheListAndInTheAbortQuestionDoesNothing) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(StringsBytes({{0, "Old text"}}));
  const std::string before = e.StringsFile();
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  ASSERT_TRUE(e.WaitHighlightOn(2));

  e.Type(Paste("pasted" + KeyLike + "\r\nmore"));
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitCellsText(2, 30, "Old text ")) << e.P.View.Dump();
  EXPECT_FALSE(e.P.View.Contains("Abort Configuration"));

  e.Key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(e.P.WaitForText("Abort Configuration")) << e.P.View.Dump();
  e.Type(Paste("y\r" + KeyLike));
  e.Key(VTERM_KEY_ENTER);  // No is still chosen: back to the list
  ASSERT_TRUE(e.P.WaitFor([&] { return !e.P.View.Contains("Abort Configuration"); })) << e.P.View.Dump();
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(4)) << e.P.View.Dump();
  EXPECT_FALSE(e.P.Exited);

  EXPECT_TRUE(e.Abort());
  EXPECT_EQ(e.StringsFile(), before);
}

TEST(PasteE2E, PasteInTheColourPickerDoesNothing) {
  Editor e;
  e.Definitions(editortest::DefinitionsText({{1, {"Colour", "A colour", "Attrib"}}}));
  e.Strings(StringsBytes({{0, "12"}}));
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  ASSERT_TRUE(e.WaitCellsText(2, 30, "RED*")) << e.P.View.Dump();
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.P.WaitForText("  Color Selection")) << e.P.View.Dump();
  e.Type(Paste("\x1b[D\r" + KeyLike));  // its Left and Enter would pick white
  e.Key(VTERM_KEY_ESCAPE);  // keeps the colour
  ASSERT_TRUE(e.P.WaitFor([&] { return !e.P.View.Contains("Color Selection") && e.CellsText(2, 30, 33) == "RED*"; }))
      << e.P.View.Dump();
  EXPECT_TRUE(e.Abort());
}

#endif

}  // namespace
}  // namespace editore2e
