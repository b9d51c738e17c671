/*
 * Writes small VLM-STR.DAT files, reads them into the global ItemTable, binds each entry to a
 * prompt slot and checks the table, the exit code and the screen text. An item is three lines
 * (name, help, type), so a record number in a message counts items, not lines. Most tests go
 * through ReadAndBind, which reads first and binds second; the keyword, range and report tests
 * call their functions directly. ItemTable, ItemCount, Strings and the screen are global and
 * outlive a single read, so the loops set up the screen again for each file and one test looks for
 * leftovers of a longer file.
 */
#include <cstring>
#include <filesystem>

#include "data/defs_read.h"
#include "editor/itemdefs_screen.h"
#include "base/halt.h"
#include "tests/data/data_support.h"
#include "tests/support/table_case.h"

namespace {

// The strings record must exist before BindItemsToSlots, because the binding tests compare each
// Target with an address inside Strings->Prompts. The cursor starts at the top left since the
// failure texts are checked by row number.
struct ItemDefsTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    WinGotoXY(1, 1);
  }
  // Reads and binds; answers the Halt code, or -1 when both returned.
  int ReadAndBind() {
    // Both steps share one HaltCodeOf call, so a halt in the read means the bind is not reached.
    // The code alone does not tell which step halted; the screen rows do.
    return HaltCodeOf([] {
      ReadItemDefs();
      BindItemsToSlots();
    });
  }
};

// The definitions file ("<none>" for no file), and the screen rows 0.. that must read so,
// trailing blanks aside.
using FailureCase = TableCase<std::string, std::vector<std::string>>;

TEST_F(ItemDefsTest, FailuresShowTheirTextAndEndWithTheDefinitionsCode) {
  const std::string reading = "\xFE Reading Item ";
  const std::string hint = "Run vlmstr check for every problem in both files and how to fix it.";
  std::string items11 = Items(11);
  // An empty string in a row list demands a blank row; it does not skip it. In "line feeds alone"
  // LF ends no line, so the whole file becomes the name of item 1, and its help and type are
  // empty. "file ends inside an item" likewise leaves item 80 without a type. In the last case
  // "Integer" (7) and 28 dots fill the 35 characters a type line keeps, so "rest" is dropped from
  // the message.
  const FailureCase cases[] = {
      {"missing file", "<none>",
       {"Record 0: File VLM-STR.DAT not found*", hint,
        "A sample VLM-STR.DAT is in share/doc/vlmstr/ where vlmstr is installed.", ""}},
      {"unknown type at item 12", items11 + Item("n", "h", "Integer") + Items(68),
       {"", "", reading + "12 ...Record 12: Invalid type: Integer", hint, ""}},
      {"leading blank", Item("n", "h", " lstr"), {"", "", reading + "1 ...Record 1: Invalid type:  lstr", hint, ""}},
      {"79 items", Items(79),
       {"", "", reading + "79 ...", "Error in number of items of VLM-STR.DAT", "Actual  : 79", "Expected:   80", hint, ""}},
      {"81 items", Items(81),
       {"", "", reading + "81 ...", "Error in number of items of VLM-STR.DAT", "Actual  : 81", "Expected:   80", hint, ""}},
      {"an empty line after item 80", Items(80) + "\r\n", {"", "", reading + "81 ...Record 81: Invalid type:", hint, ""}},
      {"line feeds alone", "Name\nHelp\nlstr\nName\nHelp\nlstr\n", {"", "", reading + "1 ...Record 1: Invalid type:", hint, ""}},
      {"empty file", "", {"", "", "\xFE Reading Item", "Error in number of items of VLM-STR.DAT", "Actual  : 0", "Expected:   80", hint}},
      {"file ends inside an item", Items(79) + "Name\r\nHelp", {"", "", reading + "80 ...Record 80: Invalid type:", hint}},
      {"250 items", Items(250),
       {"", "", reading + "250 ...", "Error in number of items of VLM-STR.DAT", "Actual  : 250", "Expected:   80", hint}},
      {"bad type past the table", Items(230) + Item("n", "h", "bogus 1"),
       {"", "", reading + "231 ...Record 231: Invalid type: bogus 1", hint}},
      {"type line cut to 35", Item("n", "h", "Integer" + std::string(28, '.') + "rest"),
       {"", "", reading + "1 ...Record 1: Invalid type: Integer" + std::string(28, '.'), hint}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    InitWindows();
    SetColourTextMode();
    WinGotoXY(1, 1);
    std::remove("VLM-STR.DAT");
    if (c.Input != "<none>") WriteFile("VLM-STR.DAT", c.Input);
    EXPECT_EQ(ReadAndBind(), ExitDefinitions);
    // Rows past the end of the list are not compared, so a case that cares about what follows its
    // text lists a blank row there.
    for (size_t r = 0; r < c.Want.size(); ++r) EXPECT_EQ(Row(int(r)), c.Want[r]) << "row " << r;
  }
}

// In a git work tree (a ".git" here or above), LF-only lines are most likely git's doing:
// the refusal stays as it is, and the cause and the fix follow it.
TEST_F(ItemDefsTest, LineFeedsAloneInAGitWorkTreeNameGitsConversionAndTheFix) {
  const std::string hint = "Run vlmstr check for every problem in both files and how to fix it.";
  const std::vector<std::string> git = {
      "VLM-STR.DAT's lines end with LF alone: in this git work tree, git's line-end",
      "conversion (a text attribute such as \"* text=auto\", or core.autocrlf) is the",
      "likely cause. Add \"VLM-STR.DAT -text\" at the end of .gitattributes, then run",
      "  sed -i 's/$/\\r/' VLM-STR.DAT && git add --renormalize VLM-STR.DAT",
      "and commit: a fresh clone then has the CR LF line ends."};
  const TableCase<std::string, std::vector<std::string>> cases[] = {
      {"line feeds alone", "Name\nHelp\nlstr\n", {}},
      {"CR LF, a bad type", Item("n", "h", "bogus"), {}},
  };
  // The .git directory stands one level above the working directory, so the git text appears only
  // if the search climbs to the parents.
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory(".git");
  std::filesystem::current_path("sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    InitWindows();
    SetColourTextMode();
    WinGotoXY(1, 1);
    WriteFile("VLM-STR.DAT", c.Input);
    EXPECT_EQ(ReadAndBind(), ExitDefinitions);
    EXPECT_EQ(Row(3), hint);
    // The expected rows follow from the input: without any CR the five git lines must fill rows 4
    // to 8, and with CR LF the same rows must be blank although the work tree is the same.
    const bool lfOnly = c.Input.find('\r') == std::string::npos;
    for (size_t r = 0; r < git.size(); ++r) EXPECT_EQ(Row(int(4 + r)), lfOnly ? git[r] : "") << "row " << 4 + r;
  }
  // The working directory belongs to the whole process, so it is set back before the fixture is
  // torn down and other tests run.
  std::filesystem::current_path(Dir);
}

TEST_F(ItemDefsTest, EightyItemsReadWithProgressAndBind) {
  std::string file = Items(80);
  // "Name 1" is the six characters replaced. The new name has 50, of which the table keeps 35, the
  // last being the blank after "longer".
  file.replace(0, 6, "A name of fifty characters, longer than thirty-fiv");  // item 1's name line
  WriteFile("VLM-STR.DAT", file);
  ASSERT_EQ(ReadAndBind(), -1);
  EXPECT_EQ(ItemCount, 80);
  EXPECT_EQ(Row(2), "\xFE Reading Item 80 ...");
  EXPECT_EQ(ItemTable[1].Name.Str(), "A name of fifty characters, longer ");
  EXPECT_EQ(ItemTable[1].Help.Str(), "Help 1");
  EXPECT_EQ(ItemTable[2].Name.Str(), "Name 2");
  EXPECT_EQ(ItemTable[80].Help.Str(), "Help 80");
  EXPECT_EQ(ItemTable[80].Type, ItemType::lstr);
  // The pairs sample a mapping that is not a plain offset. Up to item 42 the slot is the item less
  // one, items 43 to 76 sit one slot higher than their number, and 77 and 78 take slots 42 and 43,
  // which that shift passed over. From 79 on it is the item less one again.
  const std::pair<int, int> binding[] = {{1, 0},   {2, 1},   {42, 41}, {43, 44}, {60, 61},
                                         {76, 77}, {77, 42}, {78, 43}, {79, 78}, {80, 79}};
  for (auto [item, slot] : binding) EXPECT_EQ(ItemTable[item].Target, &Strings->Prompts[slot]) << "item " << item;
}

// A read after one of more items leaves nothing of the longer file past its own items:
// neither names nor bounds nor bindings.
TEST_F(ItemDefsTest, ARereadClearsEveryEntryTheLastReadWrote) {
  WriteFile("VLM-STR.DAT", Items(120, "int 1-10"));
  ASSERT_EQ(ReadAndBind(), ExitDefinitions);  // 120 items are refused after they are read
  ASSERT_EQ(ItemTable[120].Name.Str(), "Name 120");
  WriteFile("VLM-STR.DAT", Items(79) + Item("Last", "Its help", "sstr"));
  ASSERT_EQ(ReadAndBind(), -1);
  EXPECT_EQ(ItemTable[80].Name.Str(), "Last");
  // Entry 80 held the lower bound 1 from the 120-item file; as an sstr item it must not keep it.
  EXPECT_EQ(ItemTable[80].Min, 0);
  for (int k : {81, 100, 120}) {
    EXPECT_EQ(ItemTable[k].Name.Str(), "") << "item " << k;
    EXPECT_EQ(ItemTable[k].Help.Str(), "") << "item " << k;
    EXPECT_EQ(ItemTable[k].Max, 0) << "item " << k;
    EXPECT_EQ(ItemTable[k].Target, nullptr) << "item " << k;
  }
  // The third file is shorter than the second, so entry 4 must lose the name it got from the
  // 80-item read.
  WriteFile("VLM-STR.DAT", Items(3));
  ASSERT_EQ(ReadAndBind(), ExitDefinitions);
  EXPECT_EQ(ItemTable[4].Name.Str(), "");
  EXPECT_EQ(ItemTable[3].Target, &Strings->Prompts[2]);  // bound again, though the count is refused
}

TEST_F(ItemDefsTest, LineEndsCapacitiesAndTheEndMark) {
  // Name1 and Help1 are std::string so that a NUL compares as a character. The NUL case passes its
  // length, 13, because the constructor would stop at the NUL; those 13 characters end at a CR
  // without its LF, which still ends the line.
  const struct {
    const char* Name;
    std::string File;
    std::string Name1, Help1;
  } cases[] = {
      {"CR alone ends a line", "a\rb\rlstr\r" + Items(79), "a", "b"},
      {"LF inside a line is a character", "a\nb\r\nhelp\r\nlstr\r\n" + Items(79), "a\nb", "help"},
      {"help cut to 80", "n\r\n" + std::string(100, 'h') + "\r\nlstr\r\n" + Items(79), "n", std::string(80, 'h')},
      {"NUL is a character", std::string("n\0m\r\nh\r\nlstr\r\n", 13) + Items(79), std::string("n\0m", 3), "h"},
      {"no final CR", Items(79) + "n\r\nh\r\nlstr", "Name 1", "Help 1"},
      {"end mark ends the file", Items(80) + "\x1A" + "garbage\r\n", "Name 1", "Help 1"},
      {"end mark inside the last type line", Items(79) + "n\r\nh\r\nlstr\x1Axyz", "Name 1", "Help 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    InitWindows();
    WriteFile("VLM-STR.DAT", c.File);
    EXPECT_EQ(ReadAndBind(), -1);
    EXPECT_EQ(ItemCount, 80);
    EXPECT_EQ(ItemTable[1].Name.Str(), c.Name1);
    EXPECT_EQ(ItemTable[1].Help.Str(), c.Help1);
  }
}

// A keyword matches when it starts the line and is followed by a blank or the line's end, which is
// why "Int 1-10" is accepted here and "Integer" is refused below.
TEST_F(ItemDefsTest, TypeKeywordsIgnoreTheCaseOfLettersOnly) {
  const std::pair<const char*, ItemType> cases[] = {
      {"Int", ItemType::Int},       {"INT", ItemType::Int},        {"int", ItemType::Int},
      {"Int 1-10", ItemType::Int},  {"sstr", ItemType::sstr},      {"MSTR x", ItemType::mstr},
      {"lstr", ItemType::lstr},     {"boo", ItemType::Boo},        {"Char", ItemType::Char},
      {"baud", ItemType::Baud},     {"PATH", ItemType::Path},      {"time", ItemType::Time},
      {"attrib", ItemType::Attrib}, {"UserTime", ItemType::Usertime}, {"word", ItemType::Word},
  };
  for (auto [line, want] : cases) {
    ItemType type{};
    EXPECT_TRUE(FindItemType(line, type)) << line;
    EXPECT_EQ(type, want) << line;
  }
  // A leading blank is not skipped, a tab does not end a keyword as a blank does, and a shortened
  // keyword such as "In" does not match.
  const char* refused[] = {"Integer", "", " Int", "In", "****????", "Int\t1", "I\xCENT"};
  for (const char* line : refused) {
    ItemType type{};
    EXPECT_FALSE(FindItemType(line, type)) << line;
  }
}

TEST_F(ItemDefsTest, RangesOfIntTypeLines) {
  // The text after the keyword is split at its first '-'. An empty side takes the limit -32767 or
  // 32767, and a side that does not read as a number gives 0. So "-5--1" has an empty lower side
  // and the unreadable upper side "5--1", giving -32767 and 0. Blanks are accepted before a number
  // but not after it. Values wrap to 16 bits: 70000 - 65536 = 4464. Reversed bounds are not
  // swapped.
  const struct {
    const char* Line;
    int Min, Max;
  } cases[] = {
      {"Int 1-10", 1, 10},         {"Int -10", -32767, 10},    {"Int 5-", 5, 32767},
      {"Int 7", 7, 7},             {"Int -", -32767, 32767},   {"Int", -32767, 32767},
      {"Int ", -32767, 32767},     {"Int 1-10 ", 1, 0},        {"Int 1 - 10", 0, 10},
      {"Int -5--1", -32767, 0},    {"Int 10-1", 10, 1},        {"Int $10-$1F", 16, 31},
      {"Int  5", 5, 5},            {"Int 70000", 4464, 4464},  {"Int 40000-", -25536, 32767},
      {"Int 0-65535", 0, -1},      {"Int x-y", 0, 0},          {"Int 3000000000", 0, 0},
      {"Int +2-+3", 2, 3},         {"Int 1-2-3", 1, 0},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a bound that ParseItemRange leaves unwritten shows up as a failure.
    int16_t min = 99, max = 99;
    ParseItemRange(c.Line, min, max);
    EXPECT_EQ(min, c.Min) << c.Line;
    EXPECT_EQ(max, c.Max) << c.Line;
  }
}

TEST_F(ItemDefsTest, OnlyIntItemsGetBounds) {
  // The sstr line carries a well-formed range on purpose: it must be accepted as a type line, yet
  // its range must be ignored.
  WriteFile("VLM-STR.DAT", Item("a", "b", "sstr 1-10") + Item("c", "d", "int 1-10") + Items(78));
  ASSERT_EQ(ReadAndBind(), -1);
  EXPECT_EQ(ItemTable[1].Type, ItemType::sstr);
  EXPECT_EQ(ItemTable[1].Min, 0);
  EXPECT_EQ(ItemTable[1].Max, 0);
  EXPECT_EQ(ItemTable[2].Type, ItemType::Int);
  EXPECT_EQ(ItemTable[2].Min, 1);
  EXPECT_EQ(ItemTable[2].Max, 10);
}

TEST(ItemDefsReport, TheRecordLineCutsItsMessageTo80) {
  // The cut applies to the message alone: the 10 characters of "Record 0: " come on top of the 80.
  EXPECT_EQ(RecordLine(0, std::string(100, 'm')), "Record 0: " + std::string(80, 'm'));
  EXPECT_EQ(RecordLine(12, "Invalid type: Integer"), "Record 12: Invalid type: Integer");
}

TEST_F(ItemDefsTest, TheShippedDefinitionsDescribeTheEightySlots) {
  std::string here = __FILE__;
  // The sample is found from this source file's own path, cut at its last "/tests/", so the test
  // needs the source tree at run time.
  std::string sample = ReadFile(here.substr(0, here.rfind("/tests/")) + "/samples/VLM-STR.DAT");
  ASSERT_FALSE(sample.empty());
  WriteFile("VLM-STR.DAT", sample);
  ASSERT_EQ(ReadAndBind(), -1);
  EXPECT_EQ(ItemCount, 80);
  EXPECT_EQ(ItemTable[77].Name.Str(), "Quote header");
  EXPECT_EQ(ItemTable[1].Name.Str(), "Press Enter to go on");
  for (int k = 1; k <= 80; ++k) {
    EXPECT_EQ(ItemTable[k].Type, ItemType::lstr) << k;
    // The list draws a name from column 6 and its value from column 30, so a name of 22 characters
    // ends at column 27, clear of the value.
    EXPECT_LE(ItemTable[k].Name.Length(), 22u) << k;
    EXPECT_GE(ItemTable[k].Name.Length(), 1u) << k;
    // The help line has 78 inner columns, so a text of at most 74 is shown whole.
    EXPECT_LE(ItemTable[k].Help.Length(), 74u) << k;
  }
  // Every line ends with CR LF.
  size_t crlf = 0, pos = 0;
  while ((pos = sample.find("\r\n", pos)) != std::string::npos) ++crlf, pos += 2;
  // 80 items of three lines make 240 line ends.
  EXPECT_EQ(crlf, 240u);
  // With the same count for LF alone, no LF stands without a CR in front of it.
  EXPECT_EQ(std::count(sample.begin(), sample.end(), '\n'), 240);
  EXPECT_EQ(sample.substr(sample.size() - 2), "\r\n");
}

}  // namespace
