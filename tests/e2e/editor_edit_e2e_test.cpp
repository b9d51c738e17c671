// The editor end to end, editing: the edit line, presets, clearing, F1, the status
// rows afterwards, and the typed items with their checks and pickers.
#include <sys/stat.h>

#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

// Saves with F10 and answers the file's slot k.
std::string SaveAndReadSlot(Editor& e, int k) {
  // F10 ends the editor when the save succeeds, so this is the last thing a test does with e. The
  // file is read after the exit has been waited for, and the slot is therefore what the finished
  // program left on disk.
  e.F(10);
  EXPECT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), 0);
  return SlotText(e.StringsFile(), k);
}

// Of the 60 characters typed, 49 are stored. The preview is shorter still: 47 of them on columns
// 30 to 76, then ">" on column 77. The screen alone cannot prove the limit of 49, so the saved
// slot is read too.
TEST(EditorEditE2E, EnterGivesAnEmptyLineOfAtMost49Characters) {
  Editor e;
  ASSERT_TRUE(e.StartEditingFirstItem()) << e.P.Error << e.P.View.Dump();
  int col = 0, row = 0;
  e.P.View.Cursor(col, row);
  EXPECT_EQ(col, 30);
  EXPECT_EQ(row, 2);
  e.Type(std::string(60, 'a'));
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(2, 30, std::string(47, 'a') + ">")) << e.P.View.Dump();
  EXPECT_TRUE(e.CellsBlank(21, 1, 78));
  EXPECT_TRUE(e.CellsBlank(22, 1, 78));
  // Columns 5 to 15 are the part of the key bar right after its ornament, which has to read as
  // usual once the edit is over.
  EXPECT_EQ(e.CellsText(23, 5, 15), " \u00B7 F1: edit");
  EXPECT_EQ(SaveAndReadSlot(e, 0), std::string(49, 'a'));
}

TEST(EditorEditE2E, PresetsAndClearing) {
  struct Case {
    const char* What;
    std::vector<std::string> Keys;  // "{Enter}" and "{F1}" stand for the keys
    const char* After;
  } cases[] = {
      {"printable key goes in front", {"Z", "{Enter}"}, "ZOld"},
      {"N alone clears", {"{Enter}", "N", "{Enter}"}, ""},
      {"a word with N is stored", {"{Enter}", "Nope", "{Enter}"}, "Nope"},
      {"F1 keeps the text", {"{F1}", "{Enter}"}, "Old"},
  };
  // A new editor for each case, because the save at the end of the loop body ends the program.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Editor e;
    e.Definitions(editortest::DefinitionsText());
    e.Strings(StringsBytes({{0, "Old"}}));
    ASSERT_TRUE(e.StartShown()) << e.P.Error;
    for (const std::string& k : c.Keys) {
      if (k == "{Enter}")
        e.Key(VTERM_KEY_ENTER);
      else if (k == "{F1}") {
        e.F(1);
        // The number in the top row shows that F1 has been handled before the next key goes out.
        EXPECT_TRUE(e.WaitCellsText(1, 1, "1")) << "F1 writes the field number";
      } else
        e.Type(k);
    }
    // One cell more than the text is compared, and it must be blank, so a leftover of a longer
    // text would be noticed. "ZOld" is looked for on columns 30 to 34; for the empty text column
    // 30 alone must be blank.
    ASSERT_TRUE(e.P.WaitFor([&] { return e.CellsText(2, 30, 30 + std::string(c.After).size()) == std::string(c.After) + " "; }))
        << e.P.View.Dump();
    EXPECT_EQ(SaveAndReadSlot(e, 0), c.After);
  }
}

// Item 1 Int 1-10, 2 Time, 3 Path, 4 Attrib, 5 Boo.
std::string TypedDefinitions() {
  // With these five items, item n stands on row n + 1 and is stored in slot n - 1: "Colour", item
  // 4, is on row 5 and in slot 3. The tests below count their Down keys and pick their slots by
  // this.
  return editortest::DefinitionsText({{1, {"Number", "A number", "Int 1-10"}},
                                      {2, {"Time", "A time", "Time"}},
                                      {3, {"Path", "A directory", "Path"}},
                                      {4, {"Colour", "A colour", "Attrib"}},
                                      {5, {"Flag", "Yes or no", "Boo"}}});
}

TEST(EditorEditE2E, IntShowsItsRangeAndRefusesBadNumbers) {
  Editor e;
  e.Definitions(TypedDefinitions());
  e.Strings(StringsBytes({{0, "5"}}));
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  struct Step {
    const char* Input;
    const char* Message;
  } steps[] = {{"11", "Range error*  Must be within the above limits*  Press any key..."},
               {"x1", "Invalid number*  A number must be from -32767 to 32767.Press any key..."}};
  // Both inputs are refused for different reasons: 11 is a number above the limit of 10, x1 is no
  // number. The old 5 must survive both, which lets the second step start from the same state as
  // the first.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Input);
    e.Key(VTERM_KEY_ENTER);
    ASSERT_TRUE(e.WaitCellsText(22, 1, "Valid values range from 1 to 10")) << e.P.View.Dump();
    // CellAttr takes the column first, then the row, the reverse of CellsText. This is column 1 of
    // row 22.
    EXPECT_EQ(e.CellAttr(1, 22), 8);
    e.Type(s.Input);
    e.Key(VTERM_KEY_ENTER);
    ASSERT_TRUE(e.WaitCellsText(22, 1, s.Message)) << e.P.View.Dump();
    // The message starts on column 1, so its width in columns is also the column of its last
    // character.
    EXPECT_EQ(e.CellAttr(Editor::Columns(s.Message), 22), 15);
    e.Type(" ");
    ASSERT_TRUE(e.P.WaitFor([&] { return e.CellsBlank(22, 1, 78); })) << e.P.View.Dump();
    EXPECT_EQ(e.CellsText(2, 30, 31), "5 ");
  }
  // After two refusals the field must still take a value within its range.
  e.Key(VTERM_KEY_ENTER);
  e.Type("7");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(2, 30, "7 ")) << e.P.View.Dump();
  EXPECT_EQ(SaveAndReadSlot(e, 0), "7");
}

TEST(EditorEditE2E, TimeTakesTwelveHourFormsOnly) {
  Editor e;
  e.Definitions(TypedDefinitions());
  e.Strings(StringsBytes({{1, "8:00 AM"}}));
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3));
  // The steps build on each other: Shown is the value after the step, and a refused input leaves
  // the one before. 13:00 PM has an hour above 12 and 9:30PM lacks the blank, so 8:00 AM stays
  // through both; 12:00 am is accepted and keeps its small letters.
  struct Step {
    const char* Input;
    const char* Shown;
  } steps[] = {{"13:00 PM", "8:00 AM "}, {"9:30PM", "8:00 AM "}, {"9:30 PM", "9:30 PM "}, {"12:00 am", "12:00 am "}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Input);
    e.Key(VTERM_KEY_ENTER);
    e.Type(s.Input);
    ASSERT_TRUE(e.WaitCellsText(3, 30, s.Input)) << e.P.View.Dump();
    e.Key(VTERM_KEY_ENTER);
    // An accepted time reads the same before and after Enter, so row 21 must be blank as well. The
    // blank at the end of "8:00 AM " covers the eighth column, where the refused "13:00 PM" ended.
    ASSERT_TRUE(e.P.WaitFor([&] { return e.CellsBlank(21, 1, 78) && e.CellsText(3, 30, 29 + Editor::Columns(s.Shown)) == s.Shown; }))
        << e.P.View.Dump();
  }
  EXPECT_EQ(SaveAndReadSlot(e, 1), "12:00 am");
}

TEST(EditorEditE2E, MissingPathIsCreatedOnYes) {
  Editor e;
  e.Definitions(TypedDefinitions());
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.Key(VTERM_KEY_DOWN);
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(4));
  e.Key(VTERM_KEY_ENTER);
  e.Type("made\\");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(22, 1, "Path doesn't exist*  Create it now? ")) << e.P.View.Dump();
  EXPECT_EQ(e.CellAttr(1, 22), 8);
  // The question "Create it now?" begins on column 22 and is brighter than the statement before
  // it.
  EXPECT_EQ(e.CellAttr(22, 22), 15);
  e.Type("y");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(4, 30, "made ")) << e.P.View.Dump();
  // The typed path is relative, so the directory is expected inside the test's own one. The
  // closing backslash belongs neither to its name nor to the stored value.
  struct stat st;
  EXPECT_TRUE(::stat((e.Dir / "made").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  EXPECT_EQ(SaveAndReadSlot(e, 2), "made");
}

TEST(EditorEditE2E, ColourPickerChoosesAndEscKeeps) {
  Editor e;
  e.Definitions(TypedDefinitions());
  e.Strings(StringsBytes({{3, "12"}}));
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  for (int i = 0; i < 3; ++i) e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(5));
  ASSERT_TRUE(e.WaitCellsText(5, 30, "RED*")) << e.P.View.Dump();
  // The box opens on black whatever the item holds: in the second step the value is still 12, and
  // Enter at once gives Black. From there Left wraps round to the last colour, 15.
  struct Step {
    std::vector<VTermKey> Keys;  // after the Enter that opens the box
    const char* Shown;
  } steps[] = {{{VTERM_KEY_ESCAPE}, "RED*"}, {{VTERM_KEY_ENTER}, "Black"}, {{VTERM_KEY_LEFT, VTERM_KEY_ENTER}, "WHITE*"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Shown);
    e.Key(VTERM_KEY_ENTER);
    ASSERT_TRUE(e.P.WaitForText("  Color Selection")) << e.P.View.Dump();
    // The black block is black on black: it shows, and is sent, as a blank.
    EXPECT_EQ(e.CellsText(11, 27, 42), " \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588");
    // Colour c is drawn on column 27 + c, so 1 is on column 28 and 15 on column 42. Colour 0 is
    // left out, being the blank checked above.
    for (int c = 1; c < 16; ++c) EXPECT_EQ(e.CellAttr(27 + c, 11), c) << "colour " << c;
    for (VTermKey k : s.Keys) e.Key(k);
    // The box must be gone too: after Esc the row reads RED* as it did before, and the text alone
    // would prove nothing.
    ASSERT_TRUE(e.P.WaitFor([&] { return !e.P.View.Contains("Color Selection") && e.CellsText(5, 30, 29 + Editor::Columns(s.Shown)) == s.Shown; }))
        << e.P.View.Dump();
  }
  EXPECT_EQ(SaveAndReadSlot(e, 3), "15");
}

TEST(EditorEditE2E, BooTogglesAndF1WaitsForOneMoreKey) {
  Editor e;
  e.Definitions(TypedDefinitions());
  e.Strings(StringsBytes({{4, "Yes"}}));
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  for (int i = 0; i < 4; ++i) e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(6));
  // Enter flips the value at once, with no edit line to finish. The slot goes Yes, No, Yes, No
  // through the three flips of this test, so No is what gets saved.
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(6, 30, "No ")) << e.P.View.Dump();
  e.F(1);
  ASSERT_TRUE(e.WaitCellsText(1, 1, "5")) << e.P.View.Dump();
  e.Key(VTERM_KEY_DOWN);  // taken by the toggle: the highlight stays
  ASSERT_TRUE(e.WaitCellsText(6, 30, "Yes")) << e.P.View.Dump();
  e.Type("q");            // a printable key flips it and is used up
  ASSERT_TRUE(e.WaitCellsText(6, 30, "No ")) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitHighlightOn(6));
  EXPECT_EQ(SaveAndReadSlot(e, 4), "No");
}

TEST(EditorEditE2E, CursorStandsBehindTheRedrawnPreviewAndStaysWhenTheHighlightMoves) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  e.Strings(StringsBytes({{0, "Old text"}, {35, "|12Last|07 of page two"}}));
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  // Polls the cursor, since the screen may show the awaited text before the cursor has reached its
  // place.
  auto cursorAt = [&](int col, int row) {
    return e.P.WaitFor([&] {
      int c = 0, r = 0;
      e.P.View.Cursor(c, r);
      return c == col && r == row;
    });
  };
  // "|14abc" shows 3 columns from column 30: the cursor stands on column 33.
  e.Key(VTERM_KEY_ENTER);
  e.Type("|14abc");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(2, 30, "abc ")) << e.P.View.Dump();
  EXPECT_TRUE(cursorAt(33, 2)) << "after the edit";
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  EXPECT_TRUE(cursorAt(33, 2)) << "after the next key";
  // After a page is drawn, behind its last preview, and there when the highlight moves.
  e.Key(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(e.WaitCellsText(19, 30, "Last of page two")) << e.P.View.Dump();
  EXPECT_TRUE(cursorAt(46, 19)) << "after the page";
  // The new page starts with its highlight on row 2, so this Down leads to row 3 while the cursor
  // stays down on row 19.
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  EXPECT_TRUE(cursorAt(46, 19)) << "after the next key";
  EXPECT_TRUE(e.Abort());
}

#endif

}  // namespace
}  // namespace editore2e
