// Item editing: how each type takes Enter, F1 and a printable key, what reaches the
// slot, and the rows an edit leaves behind.
#include "data/strings_file.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

std::string Rep(char c, size_t n) { return std::string(n, c); }

// Item 1 (slot 0) of the given type holding Before; the script's keys; the slot after.
struct EditCase {
  // Goes in as the third line of item 1's definition, and the test body compares it again to
  // choose the cases whose shown value is checked.
  const char* TypeLine;
  std::string Before;
  std::string Script;
  std::string After;
  // Item n of the first page stands on row n + 2, so 3 is still item 1 and 4 is item 2 after a
  // {Down}.
  int HighlightRow;  // where the highlight stands at the end (the next key reached the list)
};

TEST_F(EditorRun, EditsStoreIntoTheItemsSlotByType) {
  const std::string seventy = Rep('s', 70);
  // For lstr, Enter starts an empty line, F1 starts with the present text, and a printable key
  // goes in front of that text. A lone N or n empties the slot, while No and Nothing are stored as
  // typed. Typing stops at 49 characters for lstr, 35 for mstr and 15 for sstr; a slot already
  // holding 70 refuses zz, yet Del still shortens it to 69. Boo flips without reading a line, and
  // text such as other counts as Yes. After F1 it takes one more key, so the first {Down} there
  // does not move the highlight.
  const EditCase cases[] = {
      {"lstr", "Old", "{Enter}{Enter}", "Old", 3},
      {"lstr", "Old", "{Enter}New{Enter}", "New", 3},
      {"lstr", "Old", "x{Enter}", "xOld", 3},
      {"lstr", "Old", "{F1}{End}!{Enter}", "Old!", 3},
      {"lstr", "Old", "{Enter}N{Enter}", "", 3},
      {"lstr", "Old", "{Enter}n{Enter}", "", 3},
      {"lstr", "Old", "{Enter}No{Enter}", "No", 3},
      {"lstr", "Old", "{Enter}Nothing{Enter}", "Nothing", 3},
      {"lstr", "Old", "{Enter}abc{Esc}{Enter}", "Old", 3},
      {"lstr", "Old", "{Enter}" + Rep('a', 60) + "{Enter}", Rep('a', 49), 3},
      {"lstr", seventy, "{F1}zz{Enter}", seventy, 3},
      {"lstr", seventy, "{F1}{Del}{Enter}", Rep('s', 69), 3},
      {"sstr", "Old", "{Enter}" + Rep('b', 20) + "{Enter}", Rep('b', 15), 3},
      {"mstr", "Old", "{Enter}" + Rep('c', 40) + "{Enter}", Rep('c', 35), 3},
      {"Char", "x", "{Enter}q{Enter}", "q", 3},
      {"Char", "x", "{Enter}qr{Enter}", "q", 3},
      {"Char", "x", "y{Enter}", "x", 3},
      {"Boo", "Yes", "{Enter}", "No", 3},
      {"Boo", "No", "{Enter}{Down}", "Yes", 4},
      {"Boo", "other", "{Enter}", "No", 3},
      {"Boo", "Yes", "y{Down}", "No", 4},
      {"Boo", "Yes", "{F1}{Down}", "No", 3},
      {"Boo", "Yes", "{F1}{Down}{Down}", "No", 4},
      {"Baud", "abc", "x{Down}", "abc", 4},
      {"Usertime", "abc", "x{Down}", "abc", 4},
      {"Baud", "abc", "{Enter}{Down}", "abc", 4},
      {"Word", "abc", "{Enter}1200{Enter}", "abc", 3},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(std::string(c.TypeLine) + " " + c.Script);
    // Slots and highlight left by the previous case would change what this script's keys do.
    Restart();
    UseDefinitions(DefinitionsText({{1, {"Edited", "Help", c.TypeLine}}}));
    UseStrings(StringsBytes({{0, c.Before}, {1, "Second"}}));
    EXPECT_EQ(Run(c.Script), WaitingForKey);
    EXPECT_EQ(Strings->Prompts[0].Str(), c.After);
    // An edit stored one slot too far would show up here.
    EXPECT_EQ(Strings->Prompts[1].Str(), "Second");
    const std::string type = c.TypeLine;
    // Other types can show something different from their slot text, so only these four are
    // compared with the row. It has 47 columns for the value: 49 letters appear as 47 and a >.
    if (type == "lstr" || type == "sstr" || type == "mstr" || type == "Char") {
      EXPECT_EQ(ValueText(3), c.After.size() > 47 ? c.After.substr(0, 47) + ">" : c.After) << "the row shows the value alone";
    }
    // 63 is colour 15 on background 3 (3 * 16 + 15), the list's highlight.
    EXPECT_EQ(AttrAt(6, c.HighlightRow), 63);
  }
}

TEST_F(EditorRun, EnterOpensAnEmptyLineAtTheValueColumn) {
  UseDefinitions(DefinitionsText());
  UseStrings(StringsBytes({{0, "Present text"}}));
  EXPECT_EQ(Run("{Enter}abc"), WaitingForKey);  // stops inside the line read
  // Column 34 held the s of Present, so the blank behind abc shows that the old value was cleared.
  EXPECT_EQ(RowText(3, 31, 34), "abc ");
  EXPECT_EQ(AttrAt(31, 3), 15);
  EXPECT_TRUE(RowBlank(3, 34, 79)) << "the old preview is erased";
  // Trimmed keeps the leading blanks. The 15 characters of the help text stand behind 40 - 15 / 2
  // = 33 of them, and stay there while the line is open.
  EXPECT_EQ(Trimmed(RowText(22, 2, 79)), std::string(33, ' ') + "Help for item 1");
}

TEST_F(EditorRun, PrintableKeyStartsTheLineWithThePresentText) {
  UseDefinitions(DefinitionsText());
  UseStrings(StringsBytes({{0, "Present"}}));
  EXPECT_EQ(Run("Q"), WaitingForKey);
  EXPECT_EQ(ValueText(3), "QPresent");
}

TEST_F(EditorRun, F1WritesTheFieldNumberOnRowTwo) {
  UseDefinitions(DefinitionsText());
  // The number counts within the page: PgDn and End lead to item 36, which is the 18th of page 2.
  EXPECT_EQ(Run("{Down}{Down}{F1}{Enter}{PgDn}{End}{F1}{Enter}"), WaitingForKey);
  EXPECT_EQ(RowText(2, 2, 4), "18 ") << "the second number overwrote the first";
  EXPECT_EQ(AttrAt(2, 2), 15);
}

TEST_F(EditorRun, AfterAnEditTheStatusRowsAreBlankAndTheKeyBarStays) {
  UseDefinitions(DefinitionsText({{1, {"Number", "Help", "Int 1-10"}}}));
  UseStrings(StringsBytes({{0, "5"}}));
  // 70 lies outside 1-10, so the second script has one more Enter to get past the rejection. The
  // third edits item 2, a plain text.
  for (const char* script : {"{Enter}7{Enter}", "{Enter}70{Enter}{Enter}", "{Down}{Enter}Text{Enter}"}) {
    SCOPED_TRACE(script);
    Restart();
    UseDefinitions(DefinitionsText({{1, {"Number", "Help", "Int 1-10"}}}));
    UseStrings(StringsBytes({{0, "5"}}));
    EXPECT_EQ(Run(script), WaitingForKey);
    EXPECT_TRUE(RowBlank(22, 2, 79));
    EXPECT_TRUE(RowBlank(23, 2, 79));
    EXPECT_EQ(RowText(24),
              " \xFE\xFE\xFE\xDE \xFA F1: edit  F10: save  PGUP: prev page PGDN: next page  ESC: exit \xFA "
              "\xDD\xFE\xFE\xFE  ");
    // The corner shares row 23 with the messages, so blanking that row has to start at column 2.
    EXPECT_EQ(CharAt(1, 23), 0xC0) << "the message row's frame corner stays";
  }
}

TEST_F(EditorRun, WordItemShowsTheBaudMessageWhileItsLineIsRead) {
  UseDefinitions(DefinitionsText({{1, {"Rate", "Help", "Word"}}}));
  // No closing Enter, so the line is still being read when the row is checked.
  EXPECT_EQ(Run("{Enter}12"), WaitingForKey);
  EXPECT_EQ(Trimmed(RowText(23, 2, 79)), "Baud Rates Supported between 300-38400");
  EXPECT_EQ(AttrAt(2, 23), 8);
}

}  // namespace
}  // namespace editortest
