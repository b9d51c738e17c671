// The definitions read as data: where the editor stops and with which texts, every
// finding with its place, the bound on what is kept, and the memory a huge file takes.
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include "data/defs_read.h"
#include "tests/data/data_support.h"
#include "tests/support/table_case.h"

namespace {

// Peak resident size of this process, which getrusage gives in kilobytes on Linux. The peak never
// falls, so the difference between two calls is what the code between them added above the highest
// point reached before, not what it holds at the end.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The switch has no default, so a compiler that checks enum switches can point out a new
// DefsProblem without a name here. The "?" after it is for a value outside the enumeration.
const char* ProblemName(DefsProblem p) {
  switch (p) {
    case DefsProblem::CannotRead: return "CannotRead";
    case DefsProblem::NotRegular: return "NotRegular";
    case DefsProblem::TooLarge: return "TooLarge";
    case DefsProblem::LfOnly: return "LfOnly";
    case DefsProblem::StrayLf: return "StrayLf";
    case DefsProblem::EmptyLineAtEnd: return "EmptyLineAtEnd";
    case DefsProblem::Incomplete: return "Incomplete";
    case DefsProblem::EmptyType: return "EmptyType";
    case DefsProblem::LeadingBlank: return "LeadingBlank";
    case DefsProblem::UnknownType: return "UnknownType";
    case DefsProblem::EmptyRange: return "EmptyRange";
    case DefsProblem::TooLong: return "TooLong";
    case DefsProblem::ItemCount: return "ItemCount";
    case DefsProblem::EndMark: return "EndMark";
  }
  return "?";
}

// A finding in one line: "error 36:1 item 12 UnknownType 0 'Integer'".
std::string Shown(const DefsFinding& f) {
  // Text stands in quotes so that an empty text or a leading blank shows in a failed comparison,
  // as in ' lstr'. A finding about the whole file, such as ItemCount, comes out with place 0:0 and
  // item 0.
  return std::string(f.IsError ? "error " : "warning ") + std::to_string(f.Line) + ":" + std::to_string(f.Column) +
         " item " + std::to_string(f.Item) + " " + ProblemName(f.Problem) + " " + std::to_string(f.Number) + " '" +
         f.Text + "'";
}

// Comparing the whole list as text checks the order and the number of findings along with their
// contents.
std::vector<std::string> ShownAll(const std::vector<DefsFinding>& findings) {
  std::vector<std::string> shown;
  for (const DefsFinding& f : findings) shown.push_back(Shown(f));
  return shown;
}

struct DefsReadTest : DataFixture {};

// Where the editor stops: its count then (the progress line's number), whether it got
// as far as the progress line, and its message lines.
struct Stop {
  DefsStop Where;
  // False when the file is turned away before its first record: missing, a directory, a pipe or
  // too large. A file whose read fails still has it true, with a count of 0.
  bool Reading;
  // Includes the item the editor stopped at: 11 good items and then a bad type give 12.
  int Count;
  std::vector<std::string> Lines;
};
using StopCase = TableCase<std::function<void()>, Stop>;

TEST_F(DefsReadTest, WhereTheEditorStopsAndWhatItSays) {
  // The size limit is inclusive: 16 MiB is read, one byte more is not. The 16 MiB of 'x' hold no
  // CR, so they are one name line, and the missing type reads as an empty one: invalid at record
  // 1. The file with bad types has 11 + 2 + 67 = 80 items, so its count is right and only the
  // first bad type can be the stop.
  const StopCase cases[] = {
      {"no file", [] {}, {DefsStop::NotFound, false, 0, {"Record 0: File VLM-STR.DAT not found*"}}},
      {"a directory", [] { mkdir("VLM-STR.DAT", 0755); },
       {DefsStop::CannotOpen, false, 0, {"Record 0: File VLM-STR.DAT not found*", "Is a directory"}}},
      {"a pipe", [] { mkfifo("VLM-STR.DAT", 0644); },
       {DefsStop::NotRegular, false, 0, {"Record 0: File VLM-STR.DAT is not a regular file*"}}},
      {"one byte over 16 MiB", [] { WriteFile("VLM-STR.DAT", std::string((16 << 20) + 1, '\r')); },
       {DefsStop::TooLarge, false, 0, {"Record 0: File VLM-STR.DAT is larger than 16 MiB*"}}},
      {"exactly 16 MiB is read", [] { WriteFile("VLM-STR.DAT", std::string(16 << 20, 'x')); },
       {DefsStop::InvalidType, true, 1, {"Record 1: Invalid type: "}}},
      {"a bad type, then more bad ones",
       [] { WriteFile("VLM-STR.DAT", Items(11) + Item("n", "h", "Integer") + Item("n", "h", "x") + Items(67)); },
       {DefsStop::InvalidType, true, 12, {"Record 12: Invalid type: Integer"}}},
      {"79 items", [] { WriteFile("VLM-STR.DAT", Items(79)); },
       {DefsStop::ItemCount, true, 79, {"Error in number of items of VLM-STR.DAT", "Actual  : 79", "Expected:   80"}}},
      {"80 items", [] { WriteFile("VLM-STR.DAT", Items(80)); }, {DefsStop::None, true, 80, {}}},
      {"LF-only lines: one line to the editor", [] { WriteFile("VLM-STR.DAT", "n\nh\nlstr\n"); },
       {DefsStop::InvalidType, true, 1, {"Record 1: Invalid type: "}}},
      // A read that fails is the end of the file to the editor.
      {"a file whose read fails", [] { symlink("/proc/self/mem", "VLM-STR.DAT"); },
       {DefsStop::ItemCount, true, 0, {"Error in number of items of VLM-STR.DAT", "Actual  : 0", "Expected:   80"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cases leave a directory, a pipe or a link under this name, and the next mkdir, mkfifo or
    // symlink would fail on it. For a link, remove_all takes away the link and not what it leads
    // to.
    std::filesystem::remove_all("VLM-STR.DAT");
    c.Input();
    // Both ways of reading must give the same editor result: going on to the end for the findings
    // may not change where the editor stops.
    for (bool editorOnly : {true, false}) {
      DefsReadOptions options;
      options.EditorOnly = editorOnly;
      const DefsFile defs = ReadDefinitions("VLM-STR.DAT", options);
      EXPECT_EQ(defs.Editor.Stop, c.Want.Where) << "editor only " << editorOnly;
      EXPECT_EQ(defs.Editor.Reading, c.Want.Reading) << "editor only " << editorOnly;
      EXPECT_EQ(defs.Editor.Count, c.Want.Count) << "editor only " << editorOnly;
      EXPECT_EQ(DefsStopLines(defs.Editor), c.Want.Lines) << "editor only " << editorOnly;
    }
  }
}

TEST_F(DefsReadTest, FindingsComeInFileOrderWithTheirPlaces) {
  using FindingsCase = TableCase<std::string, std::vector<std::string>>;
  // Five characters over what a name line holds: 35 fit, so TooLong points at column 36 and
  // carries the full length, 40.
  const std::string longName(40, 'N');
  const FindingsCase cases[] = {
      {"a line of each problem",
       Item(longName, "h\ni", "Int 5-1") + Item("n", std::string(81, 'h'), " lstr") + Item("n", "h", "Integer x") +
           Item("n", "h", "") + Item("n", "h", "lstr" + std::string(40, ' ')) + Items(75) + "\r\n",
       {"warning 1:36 item 1 TooLong 40 ''", "warning 2:2 item 1 StrayLf 0 ''",
        "warning 3:5 item 1 EmptyRange 0 'Int 5-1'", "warning 5:81 item 2 TooLong 81 ''",
        "error 6:1 item 2 LeadingBlank 0 ' lstr'", "error 9:1 item 3 UnknownType 0 'Integer'",
        "error 12:1 item 4 EmptyType 0 ''", "warning 15:36 item 5 TooLong 44 ''",
        "error 241:0 item 81 EmptyLineAtEnd 0 ''", "error 0:0 item 0 ItemCount 81 ''"}},
      {"the file ends after a name line", Items(80) + "Extra",
       {"error 241:0 item 81 Incomplete 1 ''", "error 0:0 item 0 ItemCount 81 ''"}},
      {"the end mark ends the file", Items(80) + "\x1A" + "junk\r\n", {}},
      // Where the mark cuts the file short, it is named: inside a line, or at the start of one.
      {"the end mark inside a help line", Items(1) + "n\r\nhe\x1Alp\r\nlstr\r\n" + Items(78),
       {"error 5:0 item 2 Incomplete 2 ''", "warning 5:3 item 0 EndMark 0 ''", "error 0:0 item 0 ItemCount 2 ''"}},
      {"the end mark before an item", Items(2) + "\x1A" + Items(78),
       {"warning 7:1 item 0 EndMark 0 ''", "error 0:0 item 0 ItemCount 2 ''"}},
      {"the end mark last, after too few items", Items(2) + "\x1A", {"error 0:0 item 0 ItemCount 2 ''"}},
      // Said once, then read as if the lines ended CR LF: 80 good items.
      {"LF-only lines", [] {
         std::string s;
         // "Name" takes four columns, so the first LF, the place of the one LfOnly finding, is at
         // 1:5.
         for (int k = 1; k <= 80; ++k) s += "Name\nHelp\nlstr\n";
         return s;
       }(),
       {"error 1:5 item 0 LfOnly 0 ''"}},
      {"LF-only lines cut short by an end mark", "Name\nHelp\nlstr\nNa\x1Ame\nHelp\nlstr\n",
       {"error 1:5 item 0 LfOnly 0 ''", "error 4:0 item 2 Incomplete 1 ''", "warning 4:3 item 0 EndMark 0 ''",
        "error 0:0 item 0 ItemCount 2 ''"}},
      {"LF-only lines, one bad", "Name\nHelp\nbad\nName\nHelp\n",
       {"error 1:5 item 0 LfOnly 0 ''", "error 3:1 item 1 UnknownType 0 'bad'",
        "error 5:0 item 2 Incomplete 2 ''", "error 0:0 item 0 ItemCount 2 ''"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    WriteFile("VLM-STR.DAT", c.Input);
    const DefsFile defs = ReadDefinitions("VLM-STR.DAT");
    EXPECT_EQ(ShownAll(defs.Findings), c.Want);
    // No case here reaches the bound on kept findings, so the counters must agree with the list
    // itself.
    int64_t errors = 0;
    for (const DefsFinding& f : defs.Findings) errors += f.IsError;
    EXPECT_EQ(defs.Errors, errors);
    EXPECT_EQ(defs.Warnings, static_cast<int64_t>(c.Want.size()) - errors);
  }
}

TEST_F(DefsReadTest, LfOnlyLinesAreReadAgainForTheirItems) {
  std::string s;
  for (int k = 1; k <= 81; ++k) s += "Name " + std::to_string(k) + "\nHelp\nInt 1-9\n";
  WriteFile("VLM-STR.DAT", s);
  const DefsFile defs = ReadDefinitions("VLM-STR.DAT");
  EXPECT_TRUE(defs.LfOnly);
  EXPECT_EQ(defs.Count, 81);
  ASSERT_EQ(defs.Items.size(), 81u);
  EXPECT_EQ(defs.Items[80].Name, "Name 81");
  EXPECT_EQ(defs.Items[80].NameLine, 241);
  EXPECT_EQ(defs.Items[80].Max, 9);
  // The editor meets one line.
  EXPECT_EQ(defs.Editor.Count, 1);
  // Without a CR the whole file is the first item's name line, which leaves nothing for its type.
  EXPECT_EQ(defs.Editor.TypeLine, "");
}

TEST_F(DefsReadTest, KeepsTwentyOfEachKindAndCountsEveryOne) {
  // 30 bad types and 25 long names among 80 items.
  std::string file;
  // Names of 36 characters, one too many, in items 1 to 25 and bad types in items 51 to 80, so all
  // warnings come before the first error. With exactly 80 items no ItemCount error is added to the
  // 30.
  for (int k = 1; k <= 80; ++k)
    file += Item(k <= 25 ? std::string(36, 'n') : "n", "h", k > 50 ? "bogus" : "lstr");
  WriteFile("VLM-STR.DAT", file);
  const DefsFile kept = ReadDefinitions("VLM-STR.DAT");
  EXPECT_EQ(kept.Errors, 30);
  EXPECT_EQ(kept.Warnings, 25);
  ASSERT_EQ(kept.Findings.size(), 40u);
  EXPECT_EQ(Shown(kept.Findings[19]), "warning 58:36 item 20 TooLong 36 ''");
  EXPECT_EQ(Shown(kept.Findings[20]), "error 153:1 item 51 UnknownType 0 'bogus'");
  EXPECT_EQ(Shown(kept.Findings.back()), "error 210:1 item 70 UnknownType 0 'bogus'");

  // Handed over one by one instead, every one comes and none is kept.
  std::vector<std::string> seen;
  DefsReadOptions options;
  options.OnFinding = [&](const DefsFinding& f) { seen.push_back(Shown(f)); };
  const DefsFile streamed = ReadDefinitions("VLM-STR.DAT", options);
  EXPECT_TRUE(streamed.Findings.empty());
  // All 25 warnings and 30 errors: the bound of twenty does not apply to findings handed over, and
  // the counters still run.
  ASSERT_EQ(seen.size(), 55u);
  EXPECT_EQ(seen[0], "warning 1:36 item 1 TooLong 36 ''");
  EXPECT_EQ(seen[54], "error 240:1 item 80 UnknownType 0 'bogus'");
  EXPECT_EQ(streamed.Errors, 30);
}

TEST_F(DefsReadTest, TheEditorsReadingStopsWhereTheEditorDoes) {
  WriteFile("VLM-STR.DAT", Items(2) + Item("third", "h", "bad") + Items(300));
  DefsReadOptions options;
  options.EditorOnly = true;
  const DefsFile editor = ReadDefinitions("VLM-STR.DAT", options);
  EXPECT_EQ(editor.Editor.Count, 3);
  // The item that stops the editor is kept as well, with TypeOk false. The stop is told by Editor
  // alone, so Findings stays empty.
  ASSERT_EQ(editor.Items.size(), 3u);
  EXPECT_EQ(editor.Items[2].Name, "third");
  EXPECT_FALSE(editor.Items[2].TypeOk);
  EXPECT_TRUE(editor.Findings.empty());

  // Read on to the end, the file's items are counted and 200 kept; the editor's stop is the first.
  const DefsFile all = ReadDefinitions("VLM-STR.DAT");
  // 2 + 1 + 300 items. Count goes on past the 200 that are kept.
  EXPECT_EQ(all.Count, 303);
  EXPECT_EQ(all.Items.size(), 200u);
  EXPECT_EQ(all.Editor.Stop, DefsStop::InvalidType);
  EXPECT_EQ(all.Editor.Count, 3);
}

// Every CR a line: 16 MiB of them are 5.6 million items without a type, read without
// holding them or their findings.
TEST_F(DefsReadTest, ASixteenMebibyteFileIsReadInBoundedMemory) {
  {
    // The inner block closes the stream, so all 256 chunks of 64 KiB, exactly the 16 MiB still
    // accepted, are in the file before it is read.
    std::ofstream f("VLM-STR.DAT", std::ios::binary);
    const std::string chunk(64 * 1024, '\r');
    for (int i = 0; i < 256; ++i) f.write(chunk.data(), std::streamsize(chunk.size()));
  }
  // Taken after the file is written, so the chunk and the stream's buffer are already in the peak.
  const long before = PeakRssKb();
  const DefsFile defs = ReadDefinitions("VLM-STR.DAT");
  // 16777216 empty lines make 5592405 whole items and one line over, which counts as an item too.
  // The errors are 5592405 empty types, one for the line left over and one for the item count:
  // 5592407.
  EXPECT_EQ(defs.Count, 5592406);
  EXPECT_EQ(defs.Errors, 5592407);
  // The errors here are of more than one problem and still only 20 are kept, so the bound is on
  // errors together, not on each DefsProblem.
  EXPECT_EQ(defs.Findings.size(), 20u);
  EXPECT_EQ(defs.Items.size(), 200u);
  // 4 MiB, a quarter of the file's size, leaves room for the reader's buffers and the 200 items
  // kept.
  EXPECT_LT(PeakRssKb() - before, 4 * 1024) << "reading grew the process by megabytes";
}

}  // namespace

namespace {

// A file that says it is empty and holds lines all the same (as the kernel's files in
// /proc do; so does one that grows while it is read): read as a regular file of its bytes.
TEST_F(DefsReadTest, AFileLargerThanItsSizeIsReadWhole) {
  const char* path = "/proc/self/limits";
  struct stat st {};
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (::stat(path, &st) != 0 || st.st_size != 0 || bytes.size() < 200)
    GTEST_SKIP() << path << " is not a file of size 0 with lines here";
  WriteFile("VLM-STR.DAT", bytes);
  const DefsFile copy = ReadDefinitions("VLM-STR.DAT"), proc = ReadDefinitions(path);
  EXPECT_EQ(proc.Count, copy.Count);
  EXPECT_EQ(proc.LfOnly, copy.LfOnly);
  ASSERT_EQ(proc.Items.size(), copy.Items.size());
  ASSERT_GE(proc.Items.size(), 3u);
  for (size_t k = 0; k < proc.Items.size(); ++k) {
    EXPECT_EQ(proc.Items[k].Name, copy.Items[k].Name) << k;
    EXPECT_EQ(proc.Items[k].Help, copy.Items[k].Help) << k;
    EXPECT_EQ(proc.Items[k].TypeLine, copy.Items[k].TypeLine) << k;
  }
}

}  // namespace
