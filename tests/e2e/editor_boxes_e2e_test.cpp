// The editor end to end, the boxes of F2 to F9 and undo: each box opened, used and
// closed in a real terminal, the whole screen compared with the one before; putting a
// default back, find and jump, and undo, each saved with F10.
#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

constexpr char CtrlZ[] = "\x1a";
constexpr char CtrlY[] = "\x19";

// Every cell of the emulator's screen as it looks: its text and colours. A blank, or a
// glyph in its own background's colour, shows only its background (the renderer sends
// such cells as blanks, whatever the pen's foreground).
std::vector<std::string> Snapshot(const Editor& e) {
  std::vector<std::string> rows;
  for (int r = 0; r < e.P.View.Rows; ++r) {
    std::string text, colours;
    for (int c = 0; c < e.P.View.Cols; ++c) {
      std::string cell = e.P.View.CellText(c, r);
      int fg = e.P.View.CellFg(c, r), bg = e.P.View.CellBg(c, r);
      bool blank = cell == " " || fg == bg;
      text += blank ? " " : cell;
      colours += (blank ? "-" : std::to_string(fg)) + "/" + std::to_string(bg) + " ";
    }
    rows.push_back(text + "|" + colours);
  }
  return rows;
}

// Waits until the screen is the one given; on a miss, names the first row that differs.
void ExpectScreenBack(Editor& e, const std::vector<std::string>& before) {
  bool same = e.P.WaitFor([&] { return Snapshot(e) == before; });
  if (same) return;
  std::vector<std::string> now = Snapshot(e);
  for (size_t r = 0; r < now.size(); ++r) EXPECT_EQ(now[r], before[r]) << "screen row " << r + 1;
}

// The sample's item names; STRINGS.DAT made with the defaults; the highlight on item 2.
void StartOnItemTwo(Editor& e) {
  e.FixtureDefinitions();
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  ASSERT_TRUE(e.P.WaitForText("Prompt slot 1: File to view")) << e.P.View.Dump();
}

TEST(EditorBoxesE2E, EachBoxOpensActsAndClosesWithTheScreenPutBack) {
  struct Case {
    const char* Name;
    int Key;                           // the function key that opens it
    const char* Title;                 // shown while it is open
    std::function<void(Editor&)> Act;  // what is done in it before it closes
  } cases[] = {
      {"keys and codes", 9, "Keys & codes",
       [](Editor& e) {
         EXPECT_TRUE(e.WaitCellsText(9, 21, "|04 Red")) << e.P.View.Dump();
         EXPECT_EQ(e.CellAttr(21, 9), 4) << "a colour code in its own colour";
         EXPECT_EQ(e.CellsText(15, 3, 9), "|B4 Red");
         EXPECT_EQ(e.CellAttr(3, 15), 4 * 16 + 15) << "a background code on its background";
         e.Key(VTERM_KEY_DOWN);  // not a closing key
         e.Key(VTERM_KEY_ESCAPE);
       }},
      {"the whole prompt", 5, "Item 2: File to view",
       [](Editor& e) {
         EXPECT_TRUE(e.WaitCellsText(13, 1, "29 characters stored, 17 columns shown")) << e.P.View.Dump();
         EXPECT_EQ(e.CellsText(10, 1, 22), "|07F|15ile to view|07:");
         e.F(5);
       }},
      {"the default", 2, "Item 2: File to view",
       [](Editor& e) {
         EXPECT_TRUE(e.WaitCellsText(13, 1, "They are the same.")) << e.P.View.Dump();
         e.Key(VTERM_KEY_ENTER);
       }},
      {"find", 3, "Find",
       [](Editor& e) {
         e.Type("zzz");
         EXPECT_TRUE(e.WaitCellsText(10, 17, "zzz")) << e.P.View.Dump();
         e.Key(VTERM_KEY_ESCAPE);  // empties the line: Enter then finds nothing to repeat
         EXPECT_TRUE(e.WaitCellsText(10, 17, "   ")) << e.P.View.Dump();
         e.Key(VTERM_KEY_ENTER);
       }},
      {"what changed", 4, "What changed",
       [](Editor& e) {
         EXPECT_TRUE(e.WaitCellsText(3, 1, "No prompt differs from its built-in default.")) << e.P.View.Dump();
         e.Type("\t");
         EXPECT_TRUE(e.WaitCellsText(3, 1, "No prompt differs from the file as loaded.")) << e.P.View.Dump();
         e.Key(VTERM_KEY_ESCAPE);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor e;
    StartOnItemTwo(e);
    const std::vector<std::string> before = Snapshot(e);
    e.F(c.Key);
    ASSERT_TRUE(e.P.WaitForText(c.Title)) << e.P.View.Dump();
    c.Act(e);
    ExpectScreenBack(e, before);
    // Still in the list on the same item, and nothing was changed.
    e.Key(VTERM_KEY_DOWN);
    EXPECT_TRUE(e.WaitHighlightOn(4)) << e.P.View.Dump();
    EXPECT_TRUE(e.Abort());
  }
}

TEST(EditorBoxesE2E, PuttingTheDefaultBackIsSavedWithF10) {
  Editor e;
  e.FixtureDefinitions();
  std::string file = StringsBytes({{1, "|14Broken |**"}});
  e.Strings(file);
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  e.F(2);
  ASSERT_TRUE(e.WaitCellsText(13, 1, "They differ.")) << e.P.View.Dump();
  EXPECT_EQ(e.CellsText(6, 1, 13), "Broken |**   ");
  EXPECT_EQ(e.CellAttr(1, 6), 14);
  EXPECT_EQ(e.CellsText(10, 1, 17), "File to view: |**");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(3, 30, "File to view: |** ")) << e.P.View.Dump();
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(SlotText(e.StringsFile(), 1), "|07F|15ile to view|07: |08|**");
}

TEST(EditorBoxesE2E, FindTurnsThePageAndAnItemNumberJumps) {
  Editor e;
  e.FixtureDefinitions();
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.F(3);
  ASSERT_TRUE(e.P.WaitForText("Find")) << e.P.View.Dump();
  e.Type("message saved");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(10, 1, "45.  Message saved")) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitHighlightOn(10)) << e.P.View.Dump();
  e.F(3);
  ASSERT_TRUE(e.P.WaitForText("Find")) << e.P.View.Dump();
  e.Type("2");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(3, 1, " 2.  File to view")) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitHighlightOn(3)) << e.P.View.Dump();
  e.F(3);
  ASSERT_TRUE(e.P.WaitForText("Find")) << e.P.View.Dump();
  e.Type("no such words");
  e.Key(VTERM_KEY_ENTER);
  EXPECT_TRUE(e.WaitCellsText(22, 1, "Not found: no such words")) << e.P.View.Dump();
  EXPECT_EQ(e.CellAttr(1, 22), 8);
  EXPECT_TRUE(e.Abort());
}

TEST(EditorBoxesE2E, UndoAndRedoAreShownAndF10SavesTheUndoneState) {
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  const std::string file = StringsBytes({{0, "The text as loaded"}});
  e.Strings(file);
  ASSERT_TRUE(e.StartShown()) << e.P.Error;
  e.Key(VTERM_KEY_ENTER);
  e.Type("New");
  e.Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(e.WaitCellsText(2, 30, "New ")) << e.P.View.Dump();
  e.Key(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(e.WaitCellsText(2, 1, "19.  Item 19")) << e.P.View.Dump();
  e.Type(CtrlZ);
  ASSERT_TRUE(e.WaitCellsText(2, 1, " 1.  Item 1")) << "undo turns back to the item's page" << e.P.View.Dump();
  EXPECT_TRUE(e.WaitCellsText(2, 30, "The text as loaded")) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitCellsText(22, 1, "Undone: item 1")) << e.P.View.Dump();
  e.Type(CtrlY);
  EXPECT_TRUE(e.WaitCellsText(22, 1, "Redone: item 1")) << e.P.View.Dump();
  EXPECT_TRUE(e.WaitCellsText(2, 30, "New ")) << e.P.View.Dump();
  e.Type(CtrlZ);
  EXPECT_TRUE(e.WaitCellsText(22, 1, "Undone: item 1")) << e.P.View.Dump();
  e.Key(VTERM_KEY_DOWN);
  EXPECT_TRUE(e.P.WaitFor([&] { return e.CellsBlank(22, 1, 78); })) << "the notice goes at the next key";
  e.F(10);
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), 0);
  EXPECT_EQ(e.StringsFile(), file) << "byte for byte the file loaded";
}

#endif

}  // namespace
}  // namespace editore2e
