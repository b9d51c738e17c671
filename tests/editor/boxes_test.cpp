// The boxes of F2 to F9 and undo: each box cell by cell, the screen put back when it
// closes, restoring a default, find and jump, what changed, and undo and redo over
// every kind of change down to the bytes of the file.
#include <cstring>
#include <map>
#include <vector>

#include "data/itemdefs.h"
#include "data/pipetext.h"
#include "editor/preview.h"
#include "data/strings_file.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/table_case.h"

namespace editortest {
namespace {

using Row = std::pair<std::string, std::string>;  // characters, attributes by legend

// Colours 1 to 15 on black by their hex digit (7 w, 8 d, 15 W), the highlight H, black
// on grey g, and white on the backgrounds 1 to 6 by letter.
std::string Legend(int row) {
  return AttrLegendRow(row, {{0, '.'},   {1, '1'},   {2, '2'},   {3, '3'},  {4, '4'},  {5, '5'},
                                 {6, '6'},   {7, 'w'},   {8, 'd'},   {9, '9'},  {10, 'a'}, {11, 'b'},
                                 {12, 'c'},  {13, 'e'},  {14, 'y'},  {15, 'W'}, {31, 'B'}, {47, 'G'},
                                 {63, 'H'},  {79, 'R'},  {95, 'M'},  {111, 'N'}, {112, 'g'}});
}

// Screen rows first to first + rows.size() - 1, characters and colours.
void ExpectRows(int first, const std::vector<Row>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    int row = first + static_cast<int>(i);
    EXPECT_EQ(CellsText(row), rows[i].first) << "screen row " << row;
    EXPECT_EQ(Legend(row), rows[i].second) << "colours of screen row " << row;
  }
}

// A full-width box's frame row: corner, a line, the text, the line up to the other corner.
std::string FrameRow(char left, std::string_view text, char right) {
  std::string s = std::string(1, left) + "\xC4" + std::string(text);
  s.resize(79, '\xC4');
  return s + right;
}
// The attributes of a frame row with its text in c: the frame in d.
std::string FrameLegend(size_t textLength, char c) {
  return "dd" + std::string(textLength, c) + std::string(78 - textLength, 'd');
}

// The message row as it looks: the status window's frame under it is black on black.
std::string Notice() {
  std::string s;
  for (int c = 1; c <= 78; ++c) {
    uint8_t a = CellAttr(c, 22);
    s.push_back((a & 15) == (a >> 4) ? ' ' : static_cast<char>(CellChar(c, 22)));
  }
  return Trimmed(s);
}

// Whole screens, characters and attributes, to compare before and after.
std::vector<std::string> Screen() {
  std::vector<std::string> s;
  for (int r = 0; r < 25; ++r) s.push_back(ScreenRowText(r) + ScreenRowAttrs(r));
  return s;
}

struct BoxRun : EditorRun {
  // The sample's item names; STRINGS.DAT holds the built-in defaults but for the given slots.
  void UseDefaultsWith(const std::map<int, std::string>& changed) {
    UseFixtureDefinitions();
    std::map<int, std::string> slots;
    for (int k = 0; k < PromptCount; ++k) slots[k] = std::string(DefaultPrompt(k).substr(0, 80));
    for (const auto& [k, text] : changed) slots[k] = text;
    UseStrings(StringsBytes(slots));
  }
  // A fresh run of the script on the given files.
  int Again(std::string_view script, const std::map<int, std::string>& changed = {}) {
    Restart();
    UseDefaultsWith(changed);
    return Run(script);
  }
};

const std::map<int, std::string> TwoChanged = {{1, "|14Changed|07 text"}, {30, "|12Other|B1 blue"}};

TEST_F(BoxRun, KeysAndCodesBoxShowsEveryCodeInItsColour) {
  UseDefaultsWith({});
  EXPECT_EQ(Run("{F9}"), WaitingForKey);
  ExpectRows(1, {{FrameRow('\xDA', " Keys & codes ", '\xBF'), FrameLegend(14, 'W')}});
  ExpectRows(2, {
      {"\xB3 \x18 \x19 \x1B \x1A Home End  move                     F2      default, put it back      \xB3",
      "d.WWWWWWWWWWWWWWWW..wwww.....................WW......wwwwwwwwwwwwwwwwwwww......d"},
      {"\xB3 Enter             edit from an empty line  F3      find a text or number     \xB3",
      "d.WWWWW.............wwwwwwwwwwwwwwwwwwwwwww..WW......wwwwwwwwwwwwwwwwwwwww.....d"},
      {"\xB3 F1, or a letter   edit the text            F4      what changed              \xB3",
      "d.WWWWWWWWWWWWWWW...wwwwwwwwwwwww............WW......wwwwwwwwwwww..............d"},
      {"\xB3 PgUp PgDn         turn the page            F5      the whole prompt          \xB3",
      "d.WWWWWWWWW.........wwwwwwwwwwwww............WW......wwwwwwwwwwwwwwww..........d"},
      {"\xB3 F10               save and leave           F9      these keys and codes      \xB3",
      "d.WWW...............wwwwwwwwwwwwww...........WW......wwwwwwwwwwwwwwwwwwww......d"},
      {"\xB3 Esc               leave without saving     Ctrl+Z  undo    Ctrl+Y  redo      \xB3",
      "d.WWW...............wwwwwwwwwwwwwwwwwwww.....WWWWWW..wwwwwwwwWWWWWWwwwwww......d"},
      {"\xB3 Colour codes, as the preview applies them                                    \xB3",
      "d.WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW....................................d"},
      {"\xB3 |00 Black          |04 Red            |08 Gray           |12 RED*            \xB3",
      "d.ggggggggg..........4444444............dddddddd...........cccccccc............d"},
      {"\xB3 |01 Blue           |05 Magenta        |09 BLUE*          |13 MAGENTA*        \xB3",
      "d.11111111...........55555555555........999999999..........eeeeeeeeeeee........d"},
      {"\xB3 |02 Green          |06 Brown          |10 GREEN*         |14 Yellow          \xB3",
      "d.222222222..........666666666..........aaaaaaaaaa.........yyyyyyyyyy..........d"},
      {"\xB3 |03 Cyan           |07 White          |11 CYAN*          |15 WHITE*          \xB3",
      "d.33333333...........wwwwwwwww..........bbbbbbbbb..........WWWWWWWWWW..........d"},
      {"\xB3 Background codes                                                             \xB3",
      "d.WWWWWWWWWWWWWWWW.............................................................d"},
      {"\xB3  |B0 Black          |B1 Blue           |B2 Green          |B3 Cyan           \xB3",
      "d.WWWWWWWWWWW........BBBBBBBBBB.........GGGGGGGGGGG........HHHHHHHHHH..........d"},
      {"\xB3  |B4 Red            |B5 Magenta        |B6 Brown          |B7 White          \xB3",
      "d.RRRRRRRRR..........MMMMMMMMMMMMM......NNNNNNNNNNN........ggggggggggg.........d"},
      {"\xB3 The board's codes, stored as typed                                           \xB3",
      "d.WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW...........................................d"},
      {"\xB3 |CR new line       |** input          |*# choice         |*@ yes/no          \xB3",
      "d.WWW.wwwwwwww.......WWW.wwwww..........WWW.wwwwww.........WWW.wwwwww..........d"},
      {"\xB3 |~1 |~2 |~3 value  |G01;24; position                                         \xB3",
      "d.WWWWWWWWWWW.wwwww..WWWWWWWW.wwwwwwww.........................................d"},
  });
  ExpectRows(19, {{FrameRow('\xC0', " Esc: close ", '\xD9'), FrameLegend(12, 'w')}});
}

TEST_F(BoxRun, WholePromptBoxShowsItRenderedAndAsStoredWithItsLengths) {
  UseDefaultsWith(TwoChanged);
  EXPECT_EQ(Run("{End}{Up}{Up}{Up}{Up}{F5}"), WaitingForKey);
  ExpectRows(4, {{FrameRow('\xDA', " Item 14: Download filename ", '\xBF'), FrameLegend(28, 'W')}});
  ExpectRows(5, {
      {"\xB3" "As shown:                                                                     \xB3",
      "dddddddddd.....................................................................d"},
      {"\xB3(|~1) Enter filename to DOWNLOAD: |**                                         \xB3",
      "d4ccc44wwwwwwwwwwwwwwwwwwWWWWWWWWddddd.........................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3" "As stored, codes as typed:                                                    \xB3",
      "ddddddddddddddddddddddddddd....................................................d"},
      {"\xB3|04(|12|~1|04) |07Enter filename to |15DOWNLOAD|08: |**                       \xB3",
      "dwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.......................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3" "55 characters stored, 37 columns shown                                        \xB3",
      "dWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW........................................d"},
  });
  ExpectRows(14, {{FrameRow('\xC0', " Esc: close ", '\xD9'), FrameLegend(12, 'w')}});

  // 80 characters without colour codes run on to a second row of the box, as on a
  // caller's screen; an empty prompt says so.
  const std::string long80 = "|CR" + std::string(70, 'x') + "1234567";
  EXPECT_EQ(Again("{F5}", {{0, long80}}), WaitingForKey);
  EXPECT_EQ(CellsText(6, 1, 78), long80.substr(0, 78));
  EXPECT_EQ(CellsText(7, 1, 78), long80.substr(78) + std::string(76, ' '));
  EXPECT_EQ(CellsText(10, 1, 78), long80.substr(0, 78));
  EXPECT_EQ(CellsText(11, 1, 2), long80.substr(78));
  EXPECT_EQ(Trimmed(CellsText(13, 1, 78)), "80 characters stored, 80 columns shown");
  EXPECT_EQ(Again("{F5}", {{0, ""}}), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(6, 1, 78)), "(empty)");
  EXPECT_EQ(Trimmed(CellsText(13, 1, 78)), "0 characters stored, 0 columns shown");
}

TEST_F(BoxRun, DefaultBoxShowsBothAndEnterPutsTheDefaultBack) {
  UseDefaultsWith(TwoChanged);
  EXPECT_EQ(Run("{Down}{F2}"), WaitingForKey);
  ExpectRows(4, {{FrameRow('\xDA', " Item 2: File to view ", '\xBF'), FrameLegend(22, 'W')}});
  ExpectRows(5, {
      {"\xB3Now:                                                                          \xB3",
      "ddddd..........................................................................d"},
      {"\xB3" "Changed text                                                                  \xB3",
      "dyyyyyyywwwww..................................................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3" "Built-in default:                                                             \xB3",
      "dddddddddddddddddd.............................................................d"},
      {"\xB3" "File to view: |**                                                             \xB3",
      "dwWWWWWWWWWWWwwddd.............................................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3                                                                              \xB3",
      "d..............................................................................d"},
      {"\xB3They differ.                                                                  \xB3",
      "dWWWWWWWWWWWW..................................................................d"},
  });
  ExpectRows(14, {{FrameRow('\xC0', " Enter: put the default back   Esc: close ", '\xD9'), FrameLegend(42, 'w')}});

  // Enter stores the default as an edit would: length byte and text, the bytes behind
  // them as they were; the row shows it at once.
  const std::string longer = "|14Changed|07 text that runs on longer than the default does";
  EXPECT_EQ(Again("{Down}{F2}{Enter}", {{1, longer}}), WaitingForKey);
  const std::string_view builtIn = "|07F|15ile to view|07: |08|**";
  const std::string file = StringsFile();
  std::string expected = file.substr(6 + 81, 81);
  expected[0] = static_cast<char>(builtIn.size());
  expected.replace(1, builtIn.size(), builtIn);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Strings->Prompts[1]), 81), expected);
  EXPECT_EQ(ValueAt(3), "File to view: |**");
  EXPECT_EQ(CellsText(4, 1, 23), " 3.  No download access") << "the box is gone";

  // A prompt that is its default: nothing to put back, Enter only closes.
  EXPECT_EQ(Again("{F2}"), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(13, 1, 78)), "They are the same.");
  EXPECT_EQ(CellsText(14, 0, 13), FrameRow('\xC0', " Esc: close ", '\xD9').substr(0, 14));
  EXPECT_EQ(Again("{F2}{Enter}{CtrlZ}"), WaitingForKey);
  EXPECT_EQ(Notice(), "Nothing to undo");
}

TEST_F(BoxRun, FindBoxTakesALine) {
  UseDefaultsWith(TwoChanged);
  EXPECT_EQ(Run("{F3}ab"), WaitingForKey);
  ExpectRows(8, {
      {"\xB3 7.  Wrong pas\xDA\xC4 Find \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF              \xB3",
      ".WWWWwwwwwwwwwwddWWWWWWddddddddddddddddddddddddddddddddddddddddddWWWWWWWWWWWWWW."},
      {"\xB3 8.  Private f\xB3 A text to find, or an item number:             \xB3" "eone else!|CR \xB3",
      ".WWWWwwwwwwwwwwd.wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.............d9999999999999W."},
      {"\xB3 9.  Sysop onl\xB3 ab                                             \xB3              \xB3",
      ".WWWWwwwwwwwwwwd.WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW..dWWWWWWWWWWWWWW."},
      {"\xB3" "10.  Offline f\xC0\xC4 Enter: find (empty: again)  Esc: clear \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9uires specia> \xB3",
      ".WWWWwwwwwwwwwwddwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwddddddddwwwwwwwwwwwwwW."},
  });
}

TEST_F(BoxRun, FindMovesTheHighlightToTheNextItemThatHoldsTheText) {
  // Item 4 is named "Ratio out of wack"; item 5 "K ratio out of wack"; item 31 holds
  // "Other blue" behind colour codes; item 49 the help "Prompt slot 50: ...".
  struct Where {
    int Page, Row;          // where the highlight stands
    const char* Message;    // the message row
    const char* Help;       // the help line, which follows the highlight
  };
  const char* const first = "Prompt slot 0: Press Enter prompt";
  const TableCase<const char*, Where> cases[] = {
      {"a name, case ignored", "{F3}RATIO{Enter}", {1, 5, "", "Prompt slot 3: Ratio out of wack"}},
      {"an empty line repeats", "{F3}ratio{Enter}{F3}{Enter}", {1, 6, "", "Prompt slot 4: K ratio out of wack"}},
      {"round past the last item", "{F3}ratio{Enter}{F3}{Enter}{F3}{Enter}", {1, 5, "", "Prompt slot 3: Ratio out of wack"}},
      {"a prompt without its codes", "{F3}er bl{Enter}", {2, 14, "", "Prompt slot 30: View/Info/Flag/More"}},
      {"a help line", "{F3}slot 50:{Enter}", {3, 14, "", "Prompt slot 50: Xfer conference jump"}},
      {"digits only: the item number", "{F3}45{Enter}", {3, 10, "", "Prompt slot 46: Message saved"}},
      {"no such item number", "{F3}81{Enter}", {1, 2, "No item 81", first}},
      {"item number 0", "{F3}0{Enter}", {1, 2, "No item 0", first}},
      {"no match", "{F3}zzz{Enter}", {1, 2, "Not found: zzz", first}},
      {"nothing to repeat yet", "{F3}{Enter}", {1, 2, "", first}},
      {"Esc empties the line", "{F3}xyz{Esc}{Enter}", {1, 2, "", first}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    EXPECT_EQ(Again(c.Input, TwoChanged), WaitingForKey);
    EXPECT_EQ(PageView.CurrentPage, c.Want.Page);
    EXPECT_EQ(HighlightRow(), c.Want.Row);
    EXPECT_EQ(Notice(), c.Want.Message);
    EXPECT_EQ(HelpRow(), Centred(c.Want.Help));
  }
  // The notice goes at the next key.
  EXPECT_EQ(Again("{F3}zzz{Enter}{Down}", TwoChanged), WaitingForKey);
  EXPECT_EQ(Notice(), "");
}

TEST_F(BoxRun, WhatChangedListsAgainstTheDefaultsOrTheFileAsLoaded) {
  UseDefaultsWith(TwoChanged);
  EXPECT_EQ(Run("{F4}"), WaitingForKey);
  ExpectRows(1, {{FrameRow('\xDA', " What changed ", '\xBF'), FrameLegend(14, 'W')}});
  ExpectRows(2, {
      {"\xB3" "Against:   the built-in defaults    the file as loaded                        \xB3",
      "dwwwwwwww..HHHHHHHHHHHHHHHHHHHHHHH..wwwwwwwwwwwwwwwwwwww.......................d"},
      {"\xB3" "2 items differ.                                                               \xB3",
      "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"},
      {"\xB3 2.  File to view            Changed text                                     \xB3",
      "dWWWWHHHHHHHHHHHHHHHHHHHHHHHHWyyyyyyywwwwwWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWd"},
      {"\xB3" "31.  View/Info/Flag/More     Other blue                                       \xB3",
      "dWWWWwwwwwwwwwwwwwwwwwwwwwwwwWccccc?????WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWd"},
  });
  for (int r = 6; r <= 18; ++r) EXPECT_TRUE(CellsBlank(r, 1, 78)) << "row " << r;
  ExpectRows(19, {{FrameRow('\xC0', " Up/Down: choose   Enter: go to it   Tab: defaults/as loaded   Esc: close ", '\xD9'),
                   FrameLegend(74, 'w')}});

  // An edit in this session: three differ from the defaults, one from the file as loaded.
  EXPECT_EQ(Again("{PgDn}{PgDn}{PgDn}{PgDn}{Enter}new{Enter}{F4}", TwoChanged), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(3, 1, 78)), "3 items differ.");
  EXPECT_EQ(CellsText(6, 1, 28), "73.  Time limit exceeded    ");
  EXPECT_EQ(Again("{PgDn}{PgDn}{PgDn}{PgDn}{Enter}new{Enter}{F4}{Tab}", TwoChanged), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(3, 1, 78)), "1 item differs.");
  EXPECT_EQ(CellsText(4, 1, 28), "73.  Time limit exceeded    ");
  EXPECT_EQ(CellAttr(6, 4), 63);
  EXPECT_EQ(Again("{F4}{Tab}", TwoChanged), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(3, 1, 78)), "No prompt differs from the file as loaded.");

  // Eighty differ: fifteen on view, the list scrolls with the highlight.
  std::map<int, std::string> all;
  for (int k = 0; k < PromptCount; ++k) all[k] = "x";
  EXPECT_EQ(Again("{F4}{End}", all), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(3, 1, 78)), "80 items differ.");
  EXPECT_EQ(CellsText(4, 1, 28), "66.  Node not allowed       ");
  EXPECT_EQ(CellsText(18, 1, 32), "80.  Filename/# to edit      x  ");
  EXPECT_EQ(CellAttr(6, 18), 63);
  EXPECT_EQ(Again("{F4}{End}{PgUp}{Enter}", all), WaitingForKey);
  EXPECT_EQ(PageView.CurrentPage, 4);
  EXPECT_EQ(HighlightRow(), 12) << "item 65";

  // Enter goes to the one chosen, turning the page; Esc goes nowhere.
  EXPECT_EQ(Again("{F4}{Down}{Enter}", TwoChanged), WaitingForKey);
  EXPECT_EQ(PageView.CurrentPage, 2);
  EXPECT_EQ(HighlightRow(), 14);
  EXPECT_EQ(Again("{Down}{F4}{Down}{Esc}", TwoChanged), WaitingForKey);
  EXPECT_EQ(PageView.CurrentPage, 1);
  EXPECT_EQ(HighlightRow(), 3);
}

TEST_F(BoxRun, EveryBoxPutsTheScreenBackCellForCell) {
  // Each script against one of as many list keys that do nothing.
  struct Case {
    const char* Script;
    const char* Same;
  } cases[] = {
      {"{Down}{F9}{Esc}", "{Down}{Ins}"},
      {"{Down}{F9}{Up}{F9}", "{Down}{Ins}"},
      {"{Down}{F5}{Enter}", "{Down}{Ins}"},
      {"{Down}{F2}{Esc}", "{Down}{Ins}"},
      {"{Down}{F3}xyz{Esc}{Enter}", "{Down}{Ins}"},
      {"{Down}{F4}{Down}{Tab}{End}{Esc}", "{Down}{Ins}"},
      {"{PgDn}{PgDn}{PgDn}{PgDn}{F4}{PgDn}{F4}", "{PgDn}{PgDn}{PgDn}{PgDn}{Ins}"},
      // The keys left free stay free.
      {"{F6}{F7}{F8}{CtrlA}{Tab}", "{Ins}{Ins}{Ins}{Ins}{Ins}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    EXPECT_EQ(Again(c.Same, TwoChanged), WaitingForKey);
    std::vector<std::string> before = Screen();
    EXPECT_EQ(Again(c.Script, TwoChanged), WaitingForKey);
    std::vector<std::string> after = Screen();
    for (int r = 0; r < 25; ++r) EXPECT_EQ(after[r], before[r]) << "screen row " << r + 1;
    EXPECT_EQ(WindowStack.Depth, 2) << "only the main and status windows are open";
  }
}

// Item 1 lstr, item 20 Int 1-100, item 40 lstr, item 60 Attrib; their slots hold texts
// with bytes behind their length that an edit leaves standing.
struct UndoRun : BoxRun {
  std::string Loaded;
  void SetUp() override {
    BoxRun::SetUp();
    UseFiles();
  }
  void UseFiles() {
    UseDefinitions(DefinitionsText({{20, {"Number", "A number", "Int 1-100"}}, {60, {"Colour", "A colour", "Attrib"}}}));
    // Items 1 to 42 live in slots 0 to 41, items 43 to 76 in slots 44 to 77.
    Loaded = StringsBytes({{0, "An old text that is long"}, {19, "55"}, {39, "Not the default"}, {61, "14"}});
    UseStrings(Loaded);
  }
  int RunFresh(std::string_view script) {
    Restart();
    UseFiles();
    return Run(script);
  }
  std::string Record() const { return std::string(reinterpret_cast<const char*>(Strings), sizeof(StringsRecord)); }
};

// An edit, a typed value, a restored default and a picked colour, on four pages.
const std::string FourChanges =
    "{Enter}New{Enter}"
    "{PgDn}{Down}{Enter}42{Enter}"
    "{PgDn}{Down}{Down}{Down}{F2}{Enter}"
    "{PgDn}{Down}{Down}{Down}{Down}{Down}{Enter}{Right}{Right}{Enter}";

TEST_F(UndoRun, UndoGoesBackThroughEveryKindOfChangeToTheFileLoaded) {
  EXPECT_EQ(RunFresh(FourChanges), WaitingForKey);
  const std::string changed = Record();
  EXPECT_EQ(Strings->Prompts[61].Str(), "2");
  EXPECT_EQ(Strings->Prompts[39].Str(), "Send file to whom? |**");

  // Each undo turns to the item's page, highlights it and says so until the next key.
  struct Step {
    int Undos, Page, Row;
    const char* Message;
  } steps[] = {{1, 4, 7, "Undone: item 60"}, {2, 3, 5, "Undone: item 40"}, {3, 2, 3, "Undone: item 20"},
               {4, 1, 2, "Undone: item 1"},  {5, 1, 2, "Nothing to undo"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Message);
    std::string script = FourChanges;
    for (int i = 0; i < s.Undos; ++i) script += "{CtrlZ}";
    EXPECT_EQ(RunFresh(script), WaitingForKey);
    EXPECT_EQ(PageView.CurrentPage, s.Page);
    EXPECT_EQ(HighlightRow(), s.Row);
    EXPECT_EQ(Notice(), s.Message);
  }
  EXPECT_EQ(Record().substr(6), Loaded.substr(6)) << "every byte of every slot as loaded";
  EXPECT_EQ(ValueAt(2), "An old text that is long");

  EXPECT_EQ(RunFresh(FourChanges + "{CtrlZ}{CtrlZ}{Down}"), WaitingForKey);
  EXPECT_EQ(Notice(), "") << "the notice goes at the next key";

  // Redo makes them again, to the same bytes; there is no more to redo after them.
  EXPECT_EQ(RunFresh(FourChanges + "{CtrlZ}{CtrlZ}{CtrlZ}{CtrlZ}{CtrlY}{CtrlY}{CtrlY}{CtrlY}"), WaitingForKey);
  EXPECT_EQ(Record(), changed);
  EXPECT_EQ(Notice(), "Redone: item 60");
  EXPECT_EQ(RunFresh(FourChanges + "{CtrlZ}{CtrlY}{CtrlY}"), WaitingForKey);
  EXPECT_EQ(Notice(), "Nothing to redo");

  // A change after an undo drops what was undone.
  EXPECT_EQ(RunFresh(FourChanges + "{CtrlZ}{Enter}{Enter}{CtrlY}"), WaitingForKey);
  EXPECT_EQ(Notice(), "Nothing to redo");
}

TEST_F(UndoRun, F10AfterUndoSavesTheUndoneState) {
  EXPECT_EQ(RunFresh(FourChanges + "{CtrlZ}{CtrlZ}{CtrlZ}{CtrlZ}{F10}"), 0);
  EXPECT_EQ(StringsFile(), Loaded) << "byte for byte the file loaded";

  // Two undone: the same file as the first two changes alone.
  EXPECT_EQ(RunFresh("{Enter}New{Enter}{PgDn}{Down}{Enter}42{Enter}{F10}"), 0);
  const std::string twoChanges = StringsFile();
  EXPECT_NE(twoChanges, Loaded);
  EXPECT_EQ(RunFresh(FourChanges + "{CtrlZ}{CtrlZ}{F10}"), 0);
  EXPECT_EQ(StringsFile(), twoChanges);
}

TEST(PipeCells, AreTheCellsThePreviewWrites) {
  const std::string texts[] = {
      "|07Press |15ENTER|07 to continue|**", "|12|B4x|B0y", "|16|B8|b4", "ab|", "|07ab|1", "|-5x",
      "a\rb\nc\x07|\r\n", "|04(|12|~1|04) |07Enter filename to |15DOWNLOAD|08: |**", "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    InitWindows();
    SetColourTextMode();
    WinGotoXY(1, 1);
    SetAttr(8);
    ShowPipeText(text, 8, 0);
    std::vector<PipeCell> cells = PipeCells(text, 8, 0);
    ASSERT_LE(cells.size(), 47u);
    for (size_t c = 0; c < cells.size(); ++c) {
      EXPECT_EQ(cells[c].Char, CellChar(static_cast<int>(c), 0)) << "cell " << c;
      EXPECT_EQ(cells[c].Attr, CellAttr(static_cast<int>(c), 0)) << "cell " << c;
    }
    EXPECT_EQ(CellChar(static_cast<int>(cells.size()), 0), ' ') << "the preview writes no more";
  }
}

}  // namespace
}  // namespace editortest
