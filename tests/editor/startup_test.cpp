// Start-up: the screen of page 1 and page 5 cell by cell, the defaults file, and the
// start-up failures with their messages and exit codes.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "data/merge.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/table_case.h"

namespace editortest {
namespace {

using Row = std::pair<std::string, std::string>;  // characters, attributes by legend

// An invisible frame row of 78 lines between two corners.
std::string FrameRow(char left, char right) { return left + std::string(78, '\xC4') + right; }

// One letter per column, so the string lines up with the row's characters. An attribute is
// background * 16 + foreground: 31 is 15 on 1, 63 is 15 on 3. Attribute 0 becomes a dot, so frame
// characters stand in the expected texts while their colour is a dot. The tables below are written
// in these letters and must change with them.
std::string Legend(int row) {
  return AttrLegendRow(row, {{0, '.'}, {3, 'c'}, {7, 'w'}, {8, 'd'}, {9, 'b'}, {15, 'W'}, {31, 'B'}, {63, 'H'},
                             {4, 'r'}, {12, 'R'}, {11, 'C'}, {14, 'y'}, {1, 'u'}, {76, 'X'}});
}

// Text and colours are separate expectations, so a failure shows which of the two differs. The
// size check is an ASSERT because the loop indexes rows up to 24; it leaves this helper, not the
// calling test.
void ExpectScreen(const std::vector<Row>& rows) {
  ASSERT_EQ(rows.size(), 25u);
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(ScreenRowText(r), rows[r].first) << "screen row " << r + 1;
    EXPECT_EQ(Legend(r), rows[r].second) << "colours of screen row " << r + 1;
  }
}

// A text written from column 0 of a row on, continued on the rows below it.
void ExpectTextFrom(int row, const std::string& text) {
  // Takes 80 characters at a time, so a text of 90 fills its row and puts 10 on the next. The
  // version message below is such a text, 24 characters of start-up line and 66 of message, which
  // is why it starts on row 2 and the next entry is for row 4.
  for (size_t at = 0; at < text.size(); at += 80, ++row) {
    std::string part = text.substr(at, 80);
    // Blanks fill the last piece up to the full row, so characters left over to the right of the
    // text fail the comparison.
    if (part.size() < 80) part.resize(80, ' ');
    EXPECT_EQ(CellsText(row), part) << "row " << row;
  }
}

// In an item row the number has columns 1 to 4, the name field starts at 5 and the value at 30. A
// value gets 47 columns, 30 to 76, and a longer one ends in > at 77, as item 4 does. Colour codes
// take no column and appear just in the letters. Item 1 has H in its name field because it is
// selected. Literals such as "\xB3" "10." are split because a hex escape would take in the digits
// after it.
const std::vector<Row> PageOneScreen = {
    {"\xFE\xFE\xFE\xDE \xFA VELMORAN Press F9 for keys & codes  /  String Config Program v1.0 \xFA \xDD\xFE\xFE\xFE\xBF",
     "WwdbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbdwW."},
    {"\xB3                                                                              \xB3",
     "................................................................................"},
    {"\xB3 1.  Press Enter prompt      Press ENTER to continue|**                       \xB3",
     ".WWWWHHHHHHHHHHHHHHHHHHHHHHHHWwwwwwwWWWWWwwwwwwwwwwwwwwwWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3 2.  File to view            File to view: |**                                \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWwWWWWWWWWWWWwwdddWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3 3.  No download access      You may not download from this area!             \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWW."},
    {"\xB3 4.  Ratio out of wack       Your Upload/Download Ratio is out of wack* Uplo> \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbW."},
    {"\xB3 5.  K ratio out of wack     Your Upload/Download K Ratio is out of wack* Up> \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbW."},
    {"\xB3 6.  Password file prompt    Password Protected File!|CRPassword: |**         \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWWWWWWWWWWWWWWWWWWWWWWWWwwwwWWWWWWWWwwwwwWWWWWWWWW."},
    {"\xB3 7.  Wrong password          Wrong Password!|CR                               \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWWWWWWWWWWWWWWWwwwwWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3 8.  Private file            Sorry, this file is private for someone else!|CR \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbW."},
    {"\xB3 9.  Sysop only file         This file is for the sysop only!|CR              \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWWW."},
    {"\xB3" "10.  Offline file            Sorry, that file is OFFLINE and requires specia> \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWwwwwwwwwwwwwwwwwwwwwWWWWWWWwwwwwwwwwwwwwwwwwwwwwW."},
    {"\xB3" "11.  File does not exist     File does not exist.|CR                          \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "12.  FILE_ID.DIZ imported    FILE_ID.DIZ Imported*|CR                         \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWCCCCCCCCCCCCccccccccccccWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "13.  Upload filename         |CRFilename to UPLOAD: |**                       \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWdddwwwwwwwwwwwwWWWWWWdddddWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "14.  Download filename       (|~1) Enter filename to DOWNLOAD: |**            \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWrRRRrrwwwwwwwwwwwwwwwwwwWWWWWWWWdddddWWWWWWWWWWWW."},
    {"\xB3" "15.  File flag prompt        Flag: User Specific File, Sysop Private, Passwo> \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWWWWWwwCcccccccccccccccccccCccccccccccccccCccccccW."},
    {"\xB3" "16.  View file name          File name to view: |**                           \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWWWWWWWWWWWWWWWWWWwwwwwWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "17.  File list header        -FILENAME.EXT--MEGZ*--DATESENT--DESCRIPTION-|CR  \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwWW."},
    {"\xC0" "18.  File list divider       -----------------------------------------------> \xD9",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwW."},
    {FrameRow('\xDA', '\xBF'),
     "................................................................................"},
    {"\xB3                        Prompt slot 0: Press Enter prompt                     \xB3",
     ".wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww."},
    {FrameRow('\xC0', '\xD9'),
     "................................................................................"},
    {" \xFE\xFE\xFE\xDE \xFA F1: edit  F10: save  PGUP: prev page PGDN: next page  ESC: exit \xFA \xDD\xFE\xFE\xFE  ",
     "wWwdbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbdwWww"},
    {"                                                                                ",
     "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},

};

// Items stand 18 to a page, so page 5 starts at 4 * 18 + 1 = 73. The ten rows under item 80 have
// no characters but keep attribute 15 between the frame columns. Item 73 belongs to slot 74 while
// item 1 uses slot 0, so a slot number can't be worked out by subtracting 1 from the item number.
const std::vector<Row> PageFiveScreen = {
    {"\xFE\xFE\xFE\xDE \xFA VELMORAN Press F9 for keys & codes  /  String Config Program v1.0 \xFA \xDD\xFE\xFE\xFE\xBF",
     "WwdbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbdwW."},
    {"\xB3                                                                              \xB3",
     "................................................................................"},
    {"\xB3" "73.  Time limit exceeded     |CRTime limit exceeded!|CR                       \xB3",
     ".WWWWHHHHHHHHHHHHHHHHHHHHHHHHWdddyyyyyyyyyyyyyyyyyyyyyyyWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "74.  Chat reason             Chat Reason: |**                                 \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWRRRRRRRRRRRrrdddWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "75.  Paging sysop            Paging sysop ...|CR                              \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWdddddddddddddddddddWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "76.  Pause marker             >>>*<<<                                         \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWddrRwRrddWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "77.  Quote header            |~1 said ...|CR                                  \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWWWWWwwwwwwwwwwwWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "78.  Quote footer            |~1 finished ...|CR                              \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWWWWWwwwwwwwwwwwwwwwWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "79.  Invalid choice 3        Invalid choice.|CR                               \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3" "80.  Filename/# to edit      Filename/# to edit: |**                          \xB3",
     ".WWWWwwwwwwwwwwwwwwwwwwwwwwwwWbbbbbbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xB3                                                                              \xB3",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {"\xC0                                                                              \xD9",
     ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW."},
    {FrameRow('\xDA', '\xBF'),
     "................................................................................"},
    {"\xB3                       Prompt slot 74: Time limit exceeded                    \xB3",
     ".wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww."},
    {FrameRow('\xC0', '\xD9'),
     "................................................................................"},
    {" \xFE\xFE\xFE\xDE \xFA F1: edit  F10: save  PGUP: prev page PGDN: next page  ESC: exit \xFA \xDD\xFE\xFE\xFE  ",
     "wWwdbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbdwWww"},
    {"                                                                                ",
     "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},

};

// No STRINGS.DAT is set up, so the values shown are the defaults. With an empty script the run
// stops where the editor first waits for a key, and the screen is compared in that state.
TEST_F(EditorRun, PageOneScreenCellByCell) {
  UseFixtureDefinitions();
  EXPECT_EQ(Run(""), WaitingForKey);
  ExpectScreen(PageOneScreen);
}

TEST_F(EditorRun, PageFiveScreenCellByCell) {
  UseFixtureDefinitions();
  EXPECT_EQ(Run("{PgDn}{PgDn}{PgDn}{PgDn}"), WaitingForKey);
  ExpectScreen(PageFiveScreen);
}

TEST_F(EditorRun, MissingStringsFileIsCreatedWithTheDefaults) {
  UseFixtureDefinitions();
  EXPECT_EQ(Run(""), WaitingForKey);
  std::string file = StringsFile();
  // 6486 is 6 bytes of version number plus 6480, which divides into 80 slots of 81 bytes. The
  // ASSERT ends the test before the lines below pick pieces out of a file of another size.
  ASSERT_EQ(file.size(), 6486u);
  EXPECT_EQ(file.substr(0, 6), std::string("\x81\x66\x66\x66\x66\x26", 6));
  // The file keeps the colour codes as characters, whereas the page shows them applied: these are
  // the texts behind item 1 on page 1 and item 80 on page 5.
  EXPECT_EQ(SlotText(file, 0), "|07Press |15ENTER|07 to continue|**");
  EXPECT_EQ(SlotText(file, 79), "|09Filename/# to edit: |**");
}

TEST_F(EditorRun, ExistingStringsFileIsShownAndLeftAsItIs) {
  UseFixtureDefinitions();
  std::string bytes = StringsBytes({{0, "|12Own prompt"}});
  UseStrings(bytes);
  EXPECT_EQ(Run(""), WaitingForKey);
  EXPECT_EQ(StringsFile(), bytes);
  // Columns 30 to 40, both included, are 11 cells: the ten characters of the text and a blank
  // showing that it ends there. The |12 takes no cell and appears as attribute 12. CellsText takes
  // the row first, CellAttr the column first.
  EXPECT_EQ(CellsText(2, 30, 40), "Own prompt ");
  EXPECT_EQ(CellAttr(30, 2), 12);
}

// A file that a merge left in conflict opens with our side's prompts and a word of it on
// the message row until the next key; the file stays as it is.
TEST_F(EditorRun, AFileLeftInConflictSaysSoOnTheMessageRow) {
  // Lays the bytes of a strings file over a record, which relies on StringsRecord being plain data
  // and on StringsBytes giving at least sizeof r bytes. The temporary string lives to the end of
  // the statement, so its data is valid during the copy.
  auto record = [](const std::map<int, std::string>& slots) {
    StringsRecord r;
    std::memcpy(&r, StringsBytes(slots).data(), sizeof r);
    return r;
  };
  // Both sides differ from the base in slots 0 and 4, and from each other, so neither side's text
  // follows from the other two records.
  const StringsRecord base = record({}), ours = record({{0, "ours 1"}, {4, "ours 5"}}),
                      theirs = record({{0, "theirs 1"}, {4, "theirs 5"}});
  // Our side's bytes come first in full, with the trailer behind them. The slots 0 and 4 given to
  // the trailer are the ones the notice calls items 1 and 5.
  const std::string file = StringsBytes({{0, "ours 1"}, {4, "ours 5"}}) + ConflictTrailer(&base, ours, theirs, {0, 4});
  const std::string notice = "Merge conflicts in items 1, 5 not resolved: ours shown; vlmstr resolve";
  struct Want {
    std::string Row;  // the message row's text
  };
  const TableCase<std::string, Want> cases[] = {
      {"opened", "", {notice}},
      {"after a key", "{Down}", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // Each case starts afresh with both files written again, so the second one meets the notice
    // itself before its {Down} clears it.
    Restart();
    UseFixtureDefinitions();
    UseStrings(file);
    EXPECT_EQ(Run(c.Input), WaitingForKey);
    EXPECT_EQ(MessageRow(), c.Want.Row);
    EXPECT_EQ(ValueAt(2), "ours 1");
    // The comparison takes in the trailer, so opening the file must not drop the record of the
    // conflict. EXPECT_TRUE on the equality keeps thousands of binary bytes out of a failure
    // report.
    EXPECT_TRUE(StringsFile() == file);
  }
}

// Each start-up failure stands below the start-up lines, followed by where to see every
// problem of the files, and ends the run with its code.
TEST_F(EditorRun, StartUpFailuresShowTheirMessageAndCode) {
  // Definitions and StringsKind describe the files laid out before the run, Code and Rows what
  // must come of it. A row that merely continues the text above it has no entry of its own, such
  // as row 3 in the version case.
  struct Case {
    const char* What;
    std::string Definitions;  // empty: no VLM-STR.DAT
    int StringsKind;          // 0 none, 1 another version, 2 a directory in its place
    int Code;
    std::vector<std::pair<int, std::string>> Rows;  // screen row, the text from it on (wrapping at 80)
  };
  // Int is a known type word but Integer is not, so reading stops at item 12 and the message names
  // that record and the word.
  std::map<int, ItemLines> badType{{12, {"Item 12", "Help", "Integer"}}};
  // The line after every refusal of the board's files.
  const std::string hint = "Run vlmstr check for every problem in both files and how to fix it.";
  // The cases follow the order of start-up: the definitions are read first, so the two refusals of
  // STRINGS.DAT come after the counter has reached Item 80. With 79 items the counter stops at 79
  // and the total is refused then. The hint stands directly below the last line of each message,
  // so its row number moves when a message gets longer or shorter.
  const Case cases[] = {
      {"no definitions", "", 0, ExitDefinitions, {{1, "\xFE Reading Strings.Record 0: File VLM-STR.DAT not found*"}, {2, hint}}},
      {"unknown type", DefinitionsText(badType), 0, ExitDefinitions,
       {{1, "\xFE Reading Strings."}, {2, "\xFE Reading Item 12 ...Record 12: Invalid type: Integer"},
        {3, hint}}},
      {"79 items", DefinitionsText({}, 79), 0, ExitDefinitions,
       {{2, "\xFE Reading Item 79 ...."},
        {3, "Error in number of items of VLM-STR.DAT"},
        {4, "Actual  : 79"},
        {5, "Expected:   80"},
        {6, hint}}},
      {"other version", DefinitionsText(), 1, ExitVersion,
       {{2, "\xFE Reading Item 80 ...." "..The STRINGS.DAT file is not compatible with the current version of"},
        {4, "VELMORAN.  The configuration file is from version  1.2000000000E+00 and"},
        {5, "the current version of VELMORAN is  1.3000000000E+00.  Please delete"},
        {6, "your STRINGS.DAT and run your configuration program."},
        {7, hint}}},
      {"unopenable STRINGS.DAT", DefinitionsText(), 2, ExitNoStrings,
       {{2, "\xFE Reading Item 80 ......File Error: STRINGS.DAT does not exist.  Please run configuration."},
        {4, "Is a directory"},
        {5, hint}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    // The directory has to be emptied between cases: a STRINGS.DAT left by the version case would
    // take the name, and the mkdir below would fail.
    ClearDir();
    if (!c.Definitions.empty()) UseDefinitions(c.Definitions);
    if (c.StringsKind == 1) {
      std::string old = StringsBytes({});
      // Six bytes are exchanged for six, so the size and the prompts stay as they were and the
      // version is the one difference; the refusal reports 1.2 against the current 1.3.
      old.replace(0, 6, std::string("\x81\x9A\x99\x99\x99\x19", 6));
      UseStrings(old);
    }
    if (c.StringsKind == 2) {
      // A directory under the file's name makes the open fail for a reason other than a missing
      // file, and that reason, "Is a directory", is expected on row 4.
      ASSERT_EQ(::mkdir((Dir / "STRINGS.DAT").c_str(), 0755), 0);
    }
    // A refused start returns its exit code here, where a run that reaches the page returns
    // WaitingForKey.
    EXPECT_EQ(Run(""), c.Code);
    for (auto& [row, text] : c.Rows) ExpectTextFrom(row, text);
    EXPECT_EQ(CellAttr(0, 1), 3) << "start-up lines are cyan";
    // Depth 0 shows that the run ended before the editor opened its windows; with the page up and
    // no box open the depth is 2.
    EXPECT_EQ(WindowStack.Depth, 0) << "no window is open yet";
  }
}

}  // namespace
}  // namespace editortest
