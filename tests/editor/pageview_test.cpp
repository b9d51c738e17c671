// The page view: page arithmetic, paging, the highlight with its help line, long
// help texts and the display of typed values kept in prompt slots.
#include <cstring>
#include <vector>

#include "data/strings_file.h"
#include "screen/engine.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/table_case.h"

namespace editortest {
namespace {

TEST(PageArithmetic, PageAndRowOfAnItem) {
  struct Case {
    int16_t Item, Page, Row;
  } cases[] = {{1, 1, 2}, {18, 1, 19}, {19, 2, 2}, {36, 2, 19}, {73, 5, 2}, {80, 5, 9}, {0, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PageOf(c.Item), c.Page) << c.Item;
    EXPECT_EQ(RowOf(c.Item), c.Row) << c.Item;
  }
}

// A yes/no value's text is read from the value alone: a constant can be given, and a
// value other than 0 or 1 reads as Yes.
TEST(PageText, YesNoTextOfAValue) {
  const uint8_t values[] = {0, 1, 2, 255};
  const char* const shown[] = {"No", "Yes", "Yes", "Yes"};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(YesNoText(values[k]), shown[k]) << int(values[k]);
}

TEST_F(EditorRun, PagingShowsEighteenItemsAPageAndStaysInRange) {
  struct Case {
    const char* Script;
    const char* FirstRow;    // screen row 2 from column 1
    int LastShownRow;        // the last row with an item
    const char* Help;
  } cases[] = {
      {"", " 1.  Item 1", 19, "Help for item 1"},
      {"{PgUp}", " 1.  Item 1", 19, "Help for item 1"},
      {"{PgDn}", "19.  Item 19", 19, "Help for item 19"},
      {"{PgDn}{PgDn}{PgDn}", "55.  Item 55", 19, "Help for item 55"},
      {"{PgDn}{PgDn}{PgDn}{PgDn}", "73.  Item 73", 9, "Help for item 73"},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}", "73.  Item 73", 9, "Help for item 73"},
      {"{PgDn}{PgDn}{PgUp}", "19.  Item 19", 19, "Help for item 19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    Restart();
    UseDefinitions(DefinitionsText());
    EXPECT_EQ(Run(c.Script), WaitingForKey);
    EXPECT_EQ(CellsText(2, 1, std::strlen(c.FirstRow)), c.FirstRow);
    EXPECT_FALSE(CellsBlank(c.LastShownRow, 1, 78));
    for (int row = c.LastShownRow + 1; row <= 19; ++row) EXPECT_TRUE(CellsBlank(row, 1, 78)) << "row " << row;
    EXPECT_EQ(HelpRow(), Centred(c.Help));
    EXPECT_EQ(HighlightRow(), 2) << "a new page starts on its first item";
  }
}

TEST_F(EditorRun, PagingPastEitherEndChangesNothing) {
  struct Case {
    const char* Same;
    const char* Paged;
  } cases[] = {{"{Down}{Home}{Ins}", "{Down}{Home}{PgUp}"},
               {"{PgDn}{PgDn}{PgDn}{PgDn}{Down}{Down}{Ins}", "{PgDn}{PgDn}{PgDn}{PgDn}{Down}{Down}{PgDn}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Paged);
    std::vector<uint8_t> screens[2];
    for (int i = 0; i < 2; ++i) {
      Restart();
      UseDefinitions(DefinitionsText());
      EXPECT_EQ(Run(i == 0 ? c.Same : c.Paged), WaitingForKey);
      screens[i].assign(ScreenBuffer, ScreenBuffer + sizeof ScreenBuffer);
    }
    for (size_t i = 0; i < screens[0].size(); ++i)
      EXPECT_EQ(screens[0][i], screens[1][i]) << "cell " << i / 2 << (i % 2 ? " attribute" : " character");
  }
}

TEST_F(EditorRun, HighlightMovesAroundThePageAndTheHelpLineFollows) {
  struct Case {
    const char* Script;
    int Row;
    const char* Help;
  } cases[] = {
      {"{Up}", 19, "Help for item 18"},         {"{Left}", 19, "Help for item 18"},
      {"{Down}", 3, "Help for item 2"},         {"{Right}{Right}", 4, "Help for item 3"},
      {"{End}", 19, "Help for item 18"},        {"{End}{Home}", 2, "Help for item 1"},
      {"{End}{Down}", 2, "Help for item 1"},    {"{Down}{Ins}", 3, "Help for item 2"},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{Up}", 9, "Help for item 80"},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{End}{Down}{Down}", 3, "Help for item 74"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    Restart();
    UseDefinitions(DefinitionsText());
    EXPECT_EQ(Run(c.Script), WaitingForKey);
    EXPECT_EQ(HighlightRow(), c.Row);
    EXPECT_EQ(HelpRow(), Centred(c.Help));
  }
}

// A help text that fits in the 78 columns stands centred; a longer one shows its first
// 78 columns; the one-row window never scrolls it away.
TEST_F(EditorRun, LongHelpTextsStayOnTheHelpLine) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  struct Case {
    size_t Length;
    size_t Blanks;  // in front of the text, from the first inner column
  } cases[] = {{10, 35}, {74, 3}, {75, 3}, {76, 2}, {77, 1}, {78, 0}, {79, 0}, {80, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    const std::string help = letters.substr(0, c.Length);
    for (const char* script : {"", "{Down}{Up}"}) {
      Restart();
      UseDefinitions(DefinitionsText({{1, {"Long help", help, "lstr"}}}));
      EXPECT_EQ(Run(script), WaitingForKey);
      std::string shown = std::string(c.Blanks, ' ') + help;
      shown.resize(78, ' ');
      EXPECT_EQ(CellsText(21, 1, 78), shown.substr(0, 78)) << script;
      EXPECT_EQ(CellChar(0, 20), 0xDA) << "the status window's frame row stays";
    }
  }
}

TEST_F(EditorRun, TypedValuesShowFromTheirSlotText) {
  struct Case {
    const char* TypeLine;
    const char* Slot;
    const char* Shown;  // from screen column 30, trailing blanks removed
  } cases[] = {
      {"Int", "0042", "42"},       {"Int", "-7", "-7"},     {"Int", "abc", "0"},
      {"Boo", "No", "No"},         {"Boo", "Yes", "Yes"},   {"Boo", "maybe", "Yes"},
      {"Char", "xyz", "x"},        {"Attrib", "12", "RED*"}, {"Attrib", "0", "Black"},
      {"Attrib", "99", "99"},      {"Attrib", "-1", "-1"},  {"Baud", "9600", "??*?*?*"},
      {"Word", "12", "??*?*?*"},   {"Usertime", "x", "(Use this choice to configure user daily time)"},
      {"Time", "9:30 PM", "9:30 PM"}, {"Path", "/tmp", "/tmp"},
  };
  std::map<int, ItemLines> items;
  std::map<int, std::string> slots;
  int k = 0;
  for (const auto& c : cases) {
    ++k;
    items[k] = {"Typed " + std::to_string(k), "Help", c.TypeLine};
    slots[k - 1] = c.Slot;
  }
  UseDefinitions(DefinitionsText(items));
  UseStrings(StringsBytes(slots));
  EXPECT_EQ(Run(""), WaitingForKey);
  k = 0;
  for (const auto& c : cases) {
    ++k;
    EXPECT_EQ(ValueAt(k + 1), c.Shown) << c.TypeLine << " " << c.Slot;
    EXPECT_EQ(Strings->Prompts[k - 1].Str(), c.Slot) << "showing a value leaves its slot as it was";
  }
}

// Control characters and a board code at the end of the 47 columns neither move the
// preview off its row nor scroll the page.
TEST_F(EditorRun, PreviewsStayOnTheirRow) {
  UseDefinitions(DefinitionsText());
  UseStrings(StringsBytes({{0, "ab\rcd\nef\agh"}, {17, std::string(46, 'a') + "|CRbbbb"}}));
  EXPECT_EQ(Run(""), WaitingForKey);
  EXPECT_EQ(CellsText(2, 1, 11), " 1.  Item 1");
  EXPECT_EQ(ValueAt(2), "ab\x0E" "cd\x08" "ef\xF9" "gh");
  EXPECT_EQ(CellsText(3, 1, 11), " 2.  Item 2");
  EXPECT_EQ(CellsText(19, 1, 12), "18.  Item 18");
  EXPECT_EQ(CellsText(19, 30, 79), std::string(46, 'a') + "|CR>");
  EXPECT_EQ(CellChar(0, 20), 0xDA);
  EXPECT_EQ(Strings->Prompts[0].Str(), "ab\rcd\nef\agh");
}

// After a preview is drawn again (an edit, an undo) the terminal cursor stands where
// writing it in place leaves the cursor: behind it, or, when it fills the row up to the
// window's last inner column, on column 1 of the next row, as the wrap puts it. On the
// page's last item row that wrap would scroll the page: the cursor stays behind the preview.
TEST_F(EditorRun, CursorAfterARedrawnPreviewIsWhereTheWrapPutsIt) {
  struct Where {
    int Column, Row;       // the screen cell
    const char* FirstRow;  // screen row 2 from column 1, as the page shows it unscrolled
  };
  const std::string fills = std::string(46, 'a') + "|CR";  // 49 cells from column 30
  const TableCase<std::string, Where> cases[] = {
      {"48 cells end in the last inner column's cell before", "{Enter}" + std::string(48, 'x') + "{Enter}", {78, 2, " 1.  Item 1"}},
      {"49 cells on item 1 wrap to the next row", "{Enter}" + fills + "{Enter}", {1, 3, " 1.  Item 1"}},
      {"49 cells on item 17 wrap to the last item row", "{Up}{Up}{Enter}" + fills + "{Enter}", {1, 19, " 1.  Item 1"}},
      {"49 cells on item 18, the last item row, stay", "{Up}{Enter}" + fills + "{Enter}", {79, 19, " 1.  Item 1"}},
      {"50 cells put back by undo on item 2", "{Down}{Enter}x{Enter}{CtrlZ}", {1, 4, " 1.  Item 1"}},
      {"49 cells on item 80, page 5's last", "{PgDn}{PgDn}{PgDn}{PgDn}{Up}{Enter}" + fills + "{Enter}", {1, 10, "73.  Item 73"}},
      {"a short preview", "{Enter}|14abc{Enter}", {33, 2, " 1.  Item 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Restart();
    UseDefinitions(DefinitionsText());
    UseStrings(StringsBytes({{1, std::string(46, 'b') + "|CRbb"}}));
    EXPECT_EQ(Run(c.Input), WaitingForKey);
    EXPECT_EQ(Cues.CursorCol, c.Want.Column);
    EXPECT_EQ(Cues.CursorRow, c.Want.Row);
    EXPECT_EQ(CellChar(0, 20), 0xDA) << "nothing scrolled";
    EXPECT_EQ(CellsText(2, 1, std::strlen(c.Want.FirstRow)), c.Want.FirstRow) << "nothing scrolled";
  }
}

}  // namespace
}  // namespace editortest
