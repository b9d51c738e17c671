// The editor end to end, its screen: start-up and its failures, the layout of page 1,
// paging and the highlight.
#include <sys/stat.h>

#include "base/halt.h"
#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

// No STRINGS.DAT is laid down, so the editor has to make it. The file is read while the program is
// still up and before the abort, which shows that it is written at start-up and not by a save.
TEST(EditorScreenE2E, StartUpCreatesTheDefaultsAndShowsPageOne) {
  Editor e;
  e.FixtureDefinitions();
  ASSERT_TRUE(e.StartShown()) << e.P.Error << e.P.View.Dump();
  EXPECT_TRUE(e.WaitCellsText(2, 1, " 1.  Press Enter prompt      Press ENTER to continue|**")) << e.P.View.Dump();
  std::string file = e.StringsFile();
  // 6 bytes of version, then 80 slots of one length byte and 80 characters: 6 + 80 * 81 = 6486.
  ASSERT_EQ(file.size(), 6486u);
  EXPECT_EQ(file.substr(0, 6), std::string("\x81\x66\x66\x66\x66\x26", 6));
  // This default fills its slot to the last of the 80 characters.
  EXPECT_EQ(SlotText(file, 14).size(), 80u);
  EXPECT_TRUE(e.Abort());
}

TEST(EditorScreenE2E, StartUpFailuresEndWithTheirMessageAndCode) {
  struct Case {
    const char* What;
    bool Definitions;   // a VLM-STR.DAT of 80 items (else none)
    int Strings;        // 0 none, 1 version 1.2, 2 a directory in its place
    const char* Message;
    int Code;
  } cases[] = {
      {"no definitions", false, 0, "Record 0: File VLM-STR.DAT not found*", ExitDefinitions},
      {"other version", true, 1, "VELMORAN.  The configuration file is from version  1.2000000000E+00 and", ExitVersion},
      {"unopenable strings file", true, 2, "File Error: STRINGS.DAT does not exist.", ExitNoStrings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Editor e;
    if (c.Definitions) e.Definitions(editortest::DefinitionsText());
    if (c.Strings == 1) {
      // A well-formed file in which the six version bytes alone are changed, so nothing else can
      // be the cause of the refusal.
      std::string old = StringsBytes({});
      old.replace(0, 6, std::string("\x81\x9A\x99\x99\x99\x19", 6));
      e.Strings(old);
    }
    if (c.Strings == 2) {
      ASSERT_EQ(::mkdir((e.Dir / "STRINGS.DAT").c_str(), 0755), 0);
    }
    // Start and not StartShown, because page 1 does not come up in these cases.
    ASSERT_TRUE(e.Start()) << e.P.Error;
    ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
    EXPECT_EQ(e.P.ExitCode(), c.Code);
    // The alternate screen has to be left, or the texts looked for below would vanish with it.
    EXPECT_FALSE(e.P.View.AltScreen);
    EXPECT_TRUE(e.P.View.Contains("\u25A0 Reading Strings.")) << e.P.View.Dump();
    EXPECT_TRUE(e.P.View.Contains(c.Message)) << e.P.View.Dump();
    EXPECT_TRUE(e.P.View.Contains("Run vlmstr check for every problem in both files and how to fix it."))
        << e.P.View.Dump();
  }
}

TEST(EditorScreenE2E, PageOneLayout) {
  Editor e;
  e.FixtureDefinitions();
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  ASSERT_TRUE(e.WaitHighlightOn(2)) << e.P.View.Dump();
  // Banner on row 0, key bar on row 23, with the ornament's colours.
  EXPECT_EQ(e.CellsText(0, 0, 78),
            "\u25A0\u25A0\u25A0\u2590 \u00B7 VELMORAN Press F9 for keys & codes  /  String Config Program v1.0 "
            "\u00B7 \u258C\u25A0\u25A0\u25A0");
  EXPECT_EQ(e.CellsText(23, 1, 77),
            "\u25A0\u25A0\u25A0\u2590 \u00B7 F1: edit  F10: save  PGUP: prev page PGDN: next page  ESC: exit "
            "\u00B7 \u258C\u25A0\u25A0\u25A0");
  // The ornament's four cells are mirrored at the other end of the bar. Row 0 runs from column 0
  // to 78 and row 23 from column 1 to 77, hence the offsets: the fourth cell is on columns 3 and
  // 75 above, 4 and 74 below.
  const int ornament[] = {15, 7, 8, 9};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e.CellAttr(i, 0), ornament[i]);
    EXPECT_EQ(e.CellAttr(78 - i, 0), ornament[i]);
    EXPECT_EQ(e.CellAttr(1 + i, 23), ornament[i]);
    EXPECT_EQ(e.CellAttr(77 - i, 23), ornament[i]);
  }
  // Column 39 is the middle of both bars.
  EXPECT_EQ(e.CellAttr(39, 0), 31);
  EXPECT_EQ(e.CellAttr(39, 23), 31);
  // Item rows: number in 15, label in 7 (63 under the highlight), preview by its codes.
  EXPECT_EQ(e.CellsText(3, 1, 28), " 2.  File to view           ");
  EXPECT_EQ(e.CellAttr(2, 3), 15);
  EXPECT_EQ(e.CellAttr(3, 3), 15);
  EXPECT_EQ(e.CellAttr(6, 3), 7);
  // Row 2 has the highlight, so its label is in 63 where the label of row 3 is in 7.
  EXPECT_EQ(e.CellAttr(6, 2), 63);
  EXPECT_EQ(e.CellAttr(30, 2), 7);   // "Press " in 7
  EXPECT_EQ(e.CellAttr(36, 2), 15);  // "ENTER" in 15
  EXPECT_EQ(e.CellAttr(30, 4), 9);   // "|09You may not ..."
  // A preview longer than 47 columns is cut with ">".
  EXPECT_EQ(e.CellsText(5, 30, 78), "Your Upload/Download Ratio is out of wack* Uplo> ");
  // The help line, centred on row 21.
  EXPECT_EQ(e.CellsText(21, 1, 78), std::string(24, ' ') + "Prompt slot 0: Press Enter prompt" + std::string(21, ' '));
  // The centred text starts on column 25, so column 29 lies within its first word.
  EXPECT_EQ(e.CellAttr(29, 21), 7);
  EXPECT_TRUE(e.Abort());
}

// 80 items at 18 to a page leave 8 for page 5: it starts with item 73 and fills rows 2 to 9.
TEST(EditorScreenE2E, PagingStaysWithinTheFivePages) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  // PgUp on page 1 changes nothing: the next Down still moves within page 1.
  e.Key(VTERM_KEY_PAGEUP);
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  EXPECT_EQ(e.CellsText(2, 1, 11), " 1.  Item 1");
  for (int i = 0; i < 4; ++i) e.Key(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(e.WaitCellsText(2, 1, "73.  Item 73")) << e.P.View.Dump();
  EXPECT_EQ(e.CellsText(9, 1, 12), "80.  Item 80");
  // Rows that page 4 had filled must be cleared, not left standing under the short last page.
  for (int row = 10; row <= 19; ++row) EXPECT_TRUE(e.CellsBlank(row, 1, 78)) << "row " << row;
  // The highlight was on row 3 before the paging and is back on the first row of the new page.
  ASSERT_TRUE(e.WaitHighlightOn(2));
  // A key that changes nothing gives nothing to wait for. The Down after it does: once the
  // highlight is on row 3, the PgDn has been handled, and the rows must still be those of page 5.
  e.Key(VTERM_KEY_PAGEDOWN);
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  EXPECT_EQ(e.CellsText(2, 1, 12), "73.  Item 73");
  EXPECT_TRUE(e.Abort());
}

TEST(EditorScreenE2E, HighlightAndHelpLineFollowTheCursorKeys) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  // Each step starts from the row the one before reached. Up on the first row wraps to row 19,
  // Down on the last row wraps to row 2, and Right moves on like Down.
  struct Step {
    VTermKey Key;
    int Row;
    const char* Help;
  } steps[] = {{VTERM_KEY_UP, 19, "Help for item 18"},
               {VTERM_KEY_HOME, 2, "Help for item 1"},
               {VTERM_KEY_END, 19, "Help for item 18"},
               {VTERM_KEY_DOWN, 2, "Help for item 1"},
               {VTERM_KEY_RIGHT, 3, "Help for item 2"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Help);
    e.Key(s.Key);
    ASSERT_TRUE(e.WaitHighlightOn(s.Row)) << e.P.View.Dump();
    const std::string help = s.Help;
    // The help is centred by 40 minus half its length in blanks, the half rounded down: 16
    // characters get 32 blanks and 15 get 33.
    EXPECT_TRUE(e.WaitCellsText(21, 1, std::string(40 - help.size() / 2, ' ') + help)) << e.P.View.Dump();
  }
  EXPECT_TRUE(e.Abort());
}

#endif

}  // namespace
}  // namespace editore2e
