// Item editing: how each type takes Enter, F1 and a printable key, what reaches the
// slot, and the rows an edit leaves behind.
#include "data/strings_file.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

std::string Rep(char c, size_t n) { return std::string(n, c); }

// Item 1 (slot 0) of the given type holding Before; the script's keys; the slot after.
struct EditCase {
  const char* TypeLine;
  std::string Before;
  std::string Script;
  std::string After;
  int HighlightRow;  // where the highlight stands at the end (the next key reached the list)
};

TEST_F(EditorRun, EditsStoreIntoTheItemsSlotByType) {
  const std::string seventy = Rep('s', 70);
  // Enter opens an empty line and leaving it empty keeps the old text, while F1 and a printable
  // key open the line with the present text. A lone N or n empties the slot, but "No" is stored as
  // typed. Typing stops at 49 characters for lstr, 35 for mstr and 15 for sstr. A stored text of
  // 70 is not cut down to 49: it takes no more characters, but Del shortens it to 69.
  const EditCase cases[] = {
      {"lstr", "Old", "{Enter}{Enter}", "Old", 2},
      {"lstr", "Old", "{Enter}New{Enter}", "New", 2},
      {"lstr", "Old", "x{Enter}", "xOld", 2},
      {"lstr", "Old", "{F1}{End}!{Enter}", "Old!", 2},
      {"lstr", "Old", "{Enter}N{Enter}", "", 2},
      {"lstr", "Old", "{Enter}n{Enter}", "", 2},
      {"lstr", "Old", "{Enter}No{Enter}", "No", 2},
      {"lstr", "Old", "{Enter}Nothing{Enter}", "Nothing", 2},
      {"lstr", "Old", "{Enter}abc{Esc}{Enter}", "Old", 2},
      {"lstr", "Old", "{Enter}" + Rep('a', 60) + "{Enter}", Rep('a', 49), 2},
      {"lstr", seventy, "{F1}zz{Enter}", seventy, 2},
      {"lstr", seventy, "{F1}{Del}{Enter}", Rep('s', 69), 2},
      {"sstr", "Old", "{Enter}" + Rep('b', 20) + "{Enter}", Rep('b', 15), 2},
      {"mstr", "Old", "{Enter}" + Rep('c', 40) + "{Enter}", Rep('c', 35), 2},
      {"Char", "x", "{Enter}q{Enter}", "q", 2},
      {"Char", "x", "{Enter}qr{Enter}", "q", 2},
      {"Char", "x", "y{Enter}", "x", 2},
      {"Boo", "Yes", "{Enter}", "No", 2},
      {"Boo", "No", "{Enter}{Down}", "Yes", 3},
      {"Boo", "other", "{Enter}", "No", 2},
      {"Boo", "Yes", "y{Down}", "No", 3},
      {"Boo", "Yes", "{F1}{Down}", "No", 2},
      {"Boo", "Yes", "{F1}{Down}{Down}", "No", 3},
      {"Baud", "abc", "x{Down}", "abc", 3},
      {"Usertime", "abc", "x{Down}", "abc", 3},
      {"Baud", "abc", "{Enter}{Down}", "abc", 3},
      {"Word", "abc", "{Enter}1200{Enter}", "abc", 2},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(std::string(c.TypeLine) + " " + c.Script);
    Restart();
    UseDefinitions(DefinitionsText({{1, {"Edited", "Help", c.TypeLine}}}));
    UseStrings(StringsBytes({{0, c.Before}, {1, "Second"}}));
    // WaitingForKey means the script ran out while the editor still wanted a key, so the edit did
    // not end the program.
    EXPECT_EQ(Run(c.Script), WaitingForKey);
    EXPECT_EQ(Strings->Prompts[0].Str(), c.After);
    // The neighbouring slot shows whether a store went to the wrong slot or ran past its own.
    EXPECT_EQ(Strings->Prompts[1].Str(), "Second");
    const std::string type = c.TypeLine;
    // Only these types show the slot's text as it is; a Boo item, for one, shows Yes for "other".
    if (type == "lstr" || type == "sstr" || type == "mstr" || type == "Char") {
      // A preview has room for 47 characters, so the 49 letters of the long lstr case show as 47
      // and a ">".
      EXPECT_EQ(ValueAt(2), c.After.size() > 47 ? c.After.substr(0, 47) + ">" : c.After) << "the row shows the value alone";
    }
    // Attribute 63 is the highlight. A final {Down} that lands on row 3 proves that the edit took
    // no key beyond its own; after F1 on a Boo item the first {Down} is swallowed, so it takes
    // two.
    EXPECT_EQ(CellAttr(5, c.HighlightRow), 63);
  }
}

TEST_F(EditorRun, EnterOpensAnEmptyLineAtTheValueColumn) {
  UseDefinitions(DefinitionsText());
  UseStrings(StringsBytes({{0, "Present text"}}));
  EXPECT_EQ(Run("{Enter}abc"), WaitingForKey);  // stops inside the line read
  EXPECT_EQ(CellsText(2, 30, 33), "abc ");
  EXPECT_EQ(CellAttr(30, 2), 15);
  // The typed "abc" covers columns 30 to 32, while "Present text" had reached column 41.
  EXPECT_TRUE(CellsBlank(2, 33, 78)) << "the old preview is erased";
  // The 33 blanks agree with 40 less half of the help text's 15 characters, rounded down to 7.
  EXPECT_EQ(Trimmed(CellsText(21, 1, 78)), std::string(33, ' ') + "Help for item 1");
}

TEST_F(EditorRun, PrintableKeyStartsTheLineWithThePresentText) {
  UseDefinitions(DefinitionsText());
  UseStrings(StringsBytes({{0, "Present"}}));
  EXPECT_EQ(Run("Q"), WaitingForKey);
  EXPECT_EQ(ValueAt(2), "QPresent");
}

TEST_F(EditorRun, F1WritesTheFieldNumberOnRowTwo) {
  UseDefinitions(DefinitionsText());
  // {PgDn}{End} ends on item 36, the 18th of its page: the number counts within the page. The
  // first F1 wrote 3 for item 3.
  EXPECT_EQ(Run("{Down}{Down}{F1}{Enter}{PgDn}{End}{F1}{Enter}"), WaitingForKey);
  EXPECT_EQ(CellsText(1, 1, 3), "18 ") << "the second number overwrote the first";
  EXPECT_EQ(CellAttr(1, 1), 15);
}

TEST_F(EditorRun, AfterAnEditTheStatusRowsAreBlankAndTheKeyBarStays) {
  UseDefinitions(DefinitionsText({{1, {"Number", "Help", "Int 1-10"}}}));
  UseStrings(StringsBytes({{0, "5"}}));
  // 70 lies outside 1-10, so that script needs one Enter more than the accepted 7 before the
  // status rows are clear. The third script edits item 2, a text item, for comparison.
  for (const char* script : {"{Enter}7{Enter}", "{Enter}70{Enter}{Enter}", "{Down}{Enter}Text{Enter}"}) {
    SCOPED_TRACE(script);
    Restart();
    UseDefinitions(DefinitionsText({{1, {"Number", "Help", "Int 1-10"}}}));
    UseStrings(StringsBytes({{0, "5"}}));
    EXPECT_EQ(Run(script), WaitingForKey);
    EXPECT_TRUE(CellsBlank(21, 1, 78));
    EXPECT_TRUE(CellsBlank(22, 1, 78));
    EXPECT_EQ(CellsText(23),
              " \xFE\xFE\xFE\xDE \xFA F1: edit  F10: save  PGUP: prev page PGDN: next page  ESC: exit \xFA "
              "\xDD\xFE\xFE\xFE  ");
    EXPECT_EQ(CellChar(0, 22), 0xC0) << "the message row's frame corner stays";
  }
}

TEST_F(EditorRun, WordItemShowsTheBaudMessageWhileItsLineIsRead) {
  UseDefinitions(DefinitionsText({{1, {"Rate", "Help", "Word"}}}));
  // The script has no closing Enter, because the message is looked for while the line is still
  // open.
  EXPECT_EQ(Run("{Enter}12"), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(22, 1, 78)), "Baud Rates Supported between 300-38400");
  EXPECT_EQ(CellAttr(1, 22), 8);
}

}  // namespace
}  // namespace editortest
