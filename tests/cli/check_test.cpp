// check: every problem of both files in one run, each with its place, and the exit codes.
#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/board_support.h"

namespace {

// The report lines for items 1 to n of a file whose types are "bad" (check's, with
// "error: "; the other commands' without), then the lines given.
std::vector<std::string> BadTypeLines(int n, const std::vector<std::string>& then, const std::string& kind = "error: ") {
  std::vector<std::string> lines;
  for (int k = 1; k <= n; ++k)
    lines.push_back("VLM-STR.DAT:" + std::to_string(3 * k) + ": " + kind + "item " + std::to_string(k) +
                    ": unknown type \"bad\" (the types are Int, sstr, mstr, lstr, Boo, Char, Baud, Path, Time, "
                    "Attrib, Usertime, Word)");
  // The closing lines go last because callers compare the whole vector in order: nothing may come
  // between the last listed item and the tally.
  lines.insert(lines.end(), then.begin(), then.end());
  return lines;
}

// Each row puts one fault, or a few that must be reported together, into a board of its own, runs
// check there and compares the entire report. A finding too many, one missing or a changed order
// fails the row just as a wrong text does.
TEST(Check, TableOfCases) {
  struct Case {
    std::string Name;
    // Called after the board is made and before check runs; an empty body leaves the files as
    // Board made them.
    std::function<void(const Board&)> Setup;
    int Code;
    std::vector<std::string> Lines;  // the report, whole, the tally last
  } cases[] = {
      {"the shipped sample and the defaults", [](const Board&) {}, ExitOk, {"0 errors, 0 warnings"}},
      {"no STRINGS.DAT", [](const Board& b) { ::unlink((b / "STRINGS.DAT").c_str()); }, ExitOk,
       {"STRINGS.DAT: warning: not found; the editor creates it with the default prompts", "0 errors, 1 warning"}},
      {"LF line ends",
       [](const Board& b) {
         std::string defs = DefsText(80);
         std::string lf;
         for (char c : defs)
           if (c != '\r') lf += c;
         WriteFile(b / "VLM-STR.DAT", lf);
       },
       ExitFound,
       {"VLM-STR.DAT:1: error: the lines end with LF alone; the editor needs CR LF line ends and reads this file as "
        "one line (convert it with: sed -i 's/$/\\r/' VLM-STR.DAT)",
        "1 error, 0 warnings"}},
      {"two bad types, a cut name, an empty range",
       [](const Board& b) {
         WriteFile(b / "VLM-STR.DAT", DefsText(80, [](int k) {
                      return k == 12 ? "Integer" : k == 30 ? " Int" : k == 31 ? "Int 1-10 " : k == 40 ? "x\x1b[2J" : "lstr";
                    }).replace(0, 6, std::string(40, 'N')));
       },
       ExitFound,
       {"VLM-STR.DAT:1: warning: item 1: the name has 40 characters; the editor keeps the first 35",
        "VLM-STR.DAT:36: error: item 12: unknown type \"Integer\" (the types are Int, sstr, mstr, lstr, Boo, Char, "
        "Baud, Path, Time, Attrib, Usertime, Word)",
        "VLM-STR.DAT:90: error: item 30: the type line \" Int\" begins with a blank (the types are Int, sstr, mstr, "
        "lstr, Boo, Char, Baud, Path, Time, Attrib, Usertime, Word)",
        "VLM-STR.DAT:93: warning: item 31: the range of \"Int 1-10 \" reads as 1 to 0, which no number meets",
        "VLM-STR.DAT:120: error: item 40: unknown type \"x\\x1B[2J\" (the types are Int, sstr, mstr, lstr, Boo, "
        "Char, Baud, Path, Time, Attrib, Usertime, Word)",
        "3 errors, 2 warnings"}},
      {"a line feed inside a name",
       [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(80).replace(0, 6, "It\nem 1")); }, ExitOk,
       {"VLM-STR.DAT:1:3: warning: a line feed without a carriage return; the editor keeps it inside the line",
        "0 errors, 1 warning"}},
      {"thirty bad types: twenty listed",
       [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(80, [](int k) { return k <= 30 ? "bad" : "sstr"; })); },
       ExitFound, BadTypeLines(20, {"... and 10 more errors (--all lists them all)", "30 errors, 0 warnings"})},
      {"79 items", [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(79)); }, ExitFound,
       {"VLM-STR.DAT: error: 79 items; the editor needs exactly 80", "1 error, 0 warnings"}},
      {"an empty line at the end", [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(80) + "\r\n"); },
       ExitFound,
       {"VLM-STR.DAT:241: error: an empty line after the last item; the editor reads it as item 81 without a type "
        "and refuses it",
        "VLM-STR.DAT: error: 81 items; the editor needs exactly 80", "2 errors, 0 warnings"}},
      {"an end-of-file mark after item 2",
       [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(2) + "\x1A" + DefsText(78)); }, ExitFound,
       {"VLM-STR.DAT:7:1: warning: an end-of-file mark (character 26); the editor reads nothing after it",
        "VLM-STR.DAT: error: 2 items; the editor needs exactly 80", "1 error, 1 warning"}},
      {"a file that ends inside an item", [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(80) + "Extra\r\nHelp"); },
       ExitFound,
       {"VLM-STR.DAT:242: error: item 81 is incomplete: the file ends after its help line (an item is three lines)",
        "VLM-STR.DAT: error: 81 items; the editor needs exactly 80", "2 errors, 0 warnings"}},
      {"no VLM-STR.DAT", [](const Board& b) { ::unlink((b / "VLM-STR.DAT").c_str()); }, ExitFound,
       {"VLM-STR.DAT: error: cannot be read: No such file or directory; the editor refuses it. A sample VLM-STR.DAT "
        "is in share/doc/vlmstr/ where vlmstr is installed.",
        "1 error, 0 warnings"}},
      // Pipes in place of the files read as empty instead of hanging; a huge file is refused unread.
      {"pipes for both files",
       [](const Board& b) {
         // The regular files have to go first, since mkfifo fails on a name that exists. Nothing
         // ever writes to these pipes, so a plain blocking open for reading would wait forever.
         for (const char* name : {"VLM-STR.DAT", "STRINGS.DAT"}) {
           ::unlink((b / name).c_str());
           ::mkfifo((b / name).c_str(), 0644);
         }
       },
       ExitFound,
       {"VLM-STR.DAT: error: cannot be read: not a regular file; the editor refuses it",
        "STRINGS.DAT: error: version 0.0000000000E+00 (a file of 0 bytes), not the current 1.3000000000E+00; the "
        "editor refuses it",
        "STRINGS.DAT: warning: 0 bytes, not 6486; the editor reads what is missing as empty prompts",
        "2 errors, 1 warning"}},
      {"a definitions file over 16 MiB",
       [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(80) + std::string(16 << 20, 'x')); }, ExitFound,
       {"VLM-STR.DAT: error: cannot be read: larger than 16777216 bytes; the editor refuses it",
        "1 error, 0 warnings"}},
      {"the definitions file in STRINGS.DAT's place",
       [](const Board& b) { b.SetStrings(ReadFile(b / "VLM-STR.DAT")); }, ExitFound,
       {"STRINGS.DAT: error: not a STRINGS.DAT (a file of 6150 bytes; a STRINGS.DAT has 6486); the editor refuses it",
        "1 error, 0 warnings"}},
      {"short STRINGS.DAT", [](const Board& b) { b.SetStrings(DefaultStrings().substr(0, 100)); }, ExitOk,
       {"STRINGS.DAT: warning: 100 bytes, not 6486; the editor reads what is missing as empty prompts",
        "0 errors, 1 warning"}},
      {"long STRINGS.DAT of version 1.2",
       [](const Board& b) { b.SetStrings("\x81\x9A\x99\x99\x99\x19" + DefaultStrings().substr(6) + "tail"); },
       ExitFound,
       {"STRINGS.DAT: error: version 1.2000000000E+00, not the current 1.3000000000E+00; the editor refuses it",
        "STRINGS.DAT: warning: 6490 bytes, not 6486; the editor ignores the rest and drops it at the next save",
        "1 error, 1 warning"}},
      {"the sides of two conflicts left by a merge",
       [](const Board& b) {
         // Slots count from 0 in the order of the record and are not item numbers less one: slot 0
         // is item 1, but slot 44 is item 43.
         const std::string ours = WithSlot(DefaultStrings(), 44, "ours"), theirs = WithSlot(DefaultStrings(), 44, "x");
         WriteFile(b / "base", DefaultStrings());
         // Both sides change slots 0 and 44 away from the base and to different texts, so neither
         // slot can be merged by taking the one side that changed. That gives the two conflicts,
         // items 1 and 43, that the report names.
         WriteFile(b / "ours", WithSlot(ours, 0, "ours"));
         WriteFile(b / "theirs", WithSlot(theirs, 0, "theirs"));
         // ExitFound here means that conflicts were left; the merged file is written all the same,
         // and the rename below puts it in the place of STRINGS.DAT for check to read.
         EXPECT_EQ(b.Run({"merge", "base", "ours", "theirs", "-o", b.Path + "/merged"}).Code, ExitFound);
         ::rename((b / "merged").c_str(), (b / "STRINGS.DAT").c_str());
       },
       ExitOk,
       {"STRINGS.DAT: warning: merge conflicts in items 1, 43 not resolved (the sides that vlmstr merge left after "
        "the record); the editor shows our side's prompts; vlmstr resolve takes a side for each",
        "0 errors, 1 warning"}},
      {"a length byte of 90 and unknown codes",
       [](const Board& b) {
         // The columns in the report count from 1 over the raw text, codes included: |16 starts at
         // 1, "Hi " fills 4 to 6, |b4 starts at 7, "there" fills 10 to 14, and |~4 starts at 15.
         std::string s = WithSlot(DefaultStrings(), 2, "|16Hi |b4there|~4");
         // The record is a 6-byte version and then 80 slots of 81 bytes, a length byte and 80
         // characters each, 6486 bytes in all. Slot 44 thus has its length byte at 6 + 81 * 44 =
         // 3570, the offset that the warning prints.
         s[6 + 81 * 44] = 90;  // item 43
         b.SetStrings(s);
       },
       ExitOk,
       {"STRINGS.DAT: item 3 \"No downloads here\", column 1: warning: unknown pipe code |16 (the foreground "
        "colours are |00 Black to |15 WHITE*)",
        "STRINGS.DAT: item 3 \"No downloads here\", column 7: warning: unknown pipe code |b4 (background codes are "
        "upper case: |B4)",
        "STRINGS.DAT: item 3 \"No downloads here\", column 15: warning: unknown pipe code |~4",
        "STRINGS.DAT: item 43 \"Save message choice\": warning: length byte 90 (offset 3570) is above 80; the "
        "editor uses the first 80 characters",
        "0 errors, 4 warnings"}},
  };
  for (const Case& c : cases) {
    // A new board for each row, so that files removed or replaced by one setup can't reach the
    // next.
    Board board;
    c.Setup(board);
    const RunResult r = board.Run({"check"});
    EXPECT_EQ(r.Code, c.Code) << c.Name;
    EXPECT_EQ(Lines(r.Out), c.Lines) << c.Name << "\n" << r.Out;
    // Findings belong to standard output even when they are errors; standard error has to stay
    // empty in every row.
    EXPECT_EQ(r.Err, "") << c.Name;
  }
}

TEST(Check, StrictTurnsWarningsIntoFailure) {
  Board board;
  // An unknown pipe code gives exactly one warning and no error, which is what separates the two
  // runs below.
  board.SetStrings(WithSlot(DefaultStrings(), 0, "|16x"));
  EXPECT_EQ(board.Run({"check"}).Code, ExitOk);
  const RunResult strict = board.Run({"check", "--strict"});
  EXPECT_EQ(strict.Code, ExitFound);
  // The option changes the exit code only: the finding is still counted as a warning.
  EXPECT_EQ(Lines(strict.Out).back(), "0 errors, 1 warning");
}

TEST(Check, ReadOnlyStringsFileIsAnErrorForAnotherUser) {
  // Root may write to a file whatever its mode bits say, so the check has to run as another user,
  // and only root can switch to one.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  Board board;
  ::chmod((board / "STRINGS.DAT").c_str(), 0444);
  const RunResult r = board.RunAs(OtherUser, {"check"});
  EXPECT_EQ(r.Code, ExitFound) << r.Err;
  // Looks for this one line instead of comparing the whole report, so further findings don't fail
  // the test.
  EXPECT_NE(r.Out.find("STRINGS.DAT: error: cannot be opened for writing (Permission denied); the editor refuses to start"),
            std::string::npos)
      << r.Out;
}

}  // namespace

namespace {

TEST(Check, AllListsEveryFindingAndTheOtherCommandsListTwenty) {
  Board board;
  WriteFile(board / "VLM-STR.DAT", DefsText(80, [](int k) { return k <= 30 ? "bad" : "sstr"; }));
  const RunResult all = board.Run({"check", "--all"});
  EXPECT_EQ(all.Code, ExitFound);
  // With --all the thirty errors are followed directly by the tally, without a line about more
  // errors.
  EXPECT_EQ(Lines(all.Out), BadTypeLines(30, {"30 errors, 0 warnings"}));

  // A command that needs the names lists the first twenty errors too, then says how many more.
  const std::vector<std::string> want = BadTypeLines(
      20, {"... and 10 more errors", "vlmstr: VLM-STR.DAT has errors; see vlmstr check"}, "");
  for (const char* command : {"export", "diff", "show"}) {
    const RunResult r = board.Run({command});
    EXPECT_EQ(r.Code, ExitDefinitions) << command;
    // Nothing may reach standard output before the definitions are accepted, or a redirected
    // export would hold part of a result; the errors go to standard error.
    EXPECT_EQ(r.Out, "") << command;
    EXPECT_EQ(Lines(r.Err), want) << command;
  }
}

// 16 MiB of CR bytes: 5.6 million items without a type. Under an address-space limit of
// 800 MB, check and export answer as for any bad file, with their output bounded.
TEST(Check, ASixteenMebibyteFileOfCrBytesUnderAMemoryLimit) {
  Board board;
  // Exactly 16777216 bytes, the largest size that is still read, so the file is parsed and not
  // refused for its size as in the table above.
  WriteFile(board / "VLM-STR.DAT", std::string(16 << 20, '\r'));
#if defined(__SANITIZE_ADDRESS__)
  const bool limited = false;  // the sanitizers' shadow memory alone is larger than the limit
#else
  const bool limited = true;
#endif
  // Goes to RunProgram directly to set the address-space limit, and names the board with -C
  // because the working directory is the root.
  auto run = [&](const std::string& command) {
    return RunProgram(VLMSTR_PATH, {"-C", board.Path, command}, {.Cwd = "/", .AddressSpace = limited ? 800000000 : 0});
  };
  const RunResult check = run("check");
  EXPECT_EQ(check.Code, ExitFound);
  EXPECT_EQ(check.Err, "");
  const std::vector<std::string> lines = Lines(check.Out);
  // Twenty errors, the line about the rest and the tally. This is an ASSERT since the lines are
  // indexed below, and the message is cut so that a failure can't print millions of lines.
  ASSERT_EQ(lines.size(), 22u) << check.Out.substr(0, 2000);
  EXPECT_EQ(lines[0], "VLM-STR.DAT:3: error: item 1: the type line is empty (the types are Int, sstr, mstr, lstr, "
                      "Boo, Char, Baud, Path, Time, Attrib, Usertime, Word)");
  EXPECT_EQ(lines[20], "... and 5592387 more errors (--all lists them all)");
  // 16777216 empty lines are 5592405 items of three lines and one line left over. The empty types
  // give 5592405 errors, the leftover line one and the wrong number of items one: 5592407, of
  // which 5592387 remain after the twenty listed.
  EXPECT_EQ(lines[21], "5592407 errors, 0 warnings");

  const RunResult exported = run("export");
  EXPECT_EQ(exported.Code, ExitDefinitions);
  EXPECT_EQ(exported.Out, "");
  const std::vector<std::string> errors = Lines(exported.Err);
  // The same bound on standard error: twenty errors, the line about the rest and the closing
  // message in place of a tally.
  ASSERT_EQ(errors.size(), 22u) << exported.Err.substr(0, 2000);
  EXPECT_EQ(errors[20], "... and 5592387 more errors");
  EXPECT_EQ(errors[21], "vlmstr: VLM-STR.DAT has errors; see vlmstr check");
}

}  // namespace
