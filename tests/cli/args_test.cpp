// The program's arguments: help, version, -C and --directory, and every usage error with its exit code.
#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/board_support.h"

namespace {

// Each row is one run of the built program, held to its exit code and to both of its output
// streams.
TEST(Arguments, TableOfCases) {
  struct Case {
    std::vector<std::string> Args;
    int Code;
    // Compared as a prefix, so a usage text may grow below its first line. Empty is stricter:
    // nothing at all may be printed.
    std::string Out;  // the start of standard output
    // Empty means that the first line of standard error must be empty too.
    std::string Err;  // the first line of standard error, whole
  } cases[] = {
      {{"--help"}, ExitOk, "Usage: vlmstr [-C DIR] [COMMAND [ARGS]]\n", ""},
      {{"-h"}, ExitOk, "Usage: vlmstr [-C DIR] [COMMAND [ARGS]]\n", ""},
      {{"show", "--help"}, ExitOk, "Usage: vlmstr [-C DIR] show [OPTIONS] [ITEM...]\n", ""},
      {{"export", "--help"}, ExitOk, "Usage: vlmstr [-C DIR] export [OPTIONS] [FILE]\n", ""},
      {{"help"}, ExitOk, "Usage: vlmstr [-C DIR] [COMMAND [ARGS]]\n", ""},
      {{"help", "import"}, ExitOk, "Usage: vlmstr [-C DIR] import [OPTIONS] FILE\n", ""},
      {{"help", "frob"}, ExitUsage, "", "vlmstr: help: no command frob"},
      {{"help", "show", "diff"}, ExitUsage, "", "vlmstr: help: one command at most"},
      {{"--version"},
       ExitOk,
       "vlmstr 1.0\n"
       "Copyright (C) 2026 The vlmstr developers.\n"
       "License MIT: <https://opensource.org/licenses/MIT>\n"
       "There is NO WARRANTY, to the extent permitted by law.\n",
       ""},
      {{"--bogus"}, ExitUsage, "", "vlmstr: unknown option --bogus"},
      {{"-x"}, ExitUsage, "", "vlmstr: unknown option -x"},
      {{"-C"}, ExitUsage, "", "vlmstr: option -C needs a directory"},
      {{"--directory"}, ExitUsage, "", "vlmstr: option --directory needs a directory"},
      {{"--directory=/nonexistent-board"}, ExitFileError, "",
       "vlmstr: cannot change to directory /nonexistent-board: No such file or directory"},
      {{"frob"}, ExitUsage, "", "vlmstr: unknown command frob"},
      {{"/"}, ExitUsage, "", "vlmstr: unknown command / (to edit the board in that directory: vlmstr -C /)"},
      {{"-C", "/nonexistent-board"}, ExitFileError, "",
       "vlmstr: cannot change to directory /nonexistent-board: No such file or directory"},
      {{"export", "a", "b"}, ExitUsage, "", "vlmstr: export: one output file at most"},
      {{"export", "--from"}, ExitUsage, "", "vlmstr: export: option --from needs a value"},
      {{"import"}, ExitUsage, "", "vlmstr: import: which file?"},
      {{"import", "--dry"}, ExitUsage, "", "vlmstr: import: which file?"},  // an unambiguous prefix
      {{"import", "a", "b"}, ExitUsage, "", "vlmstr: import: one file at a time"},
      {{"diff", "a", "b"}, ExitUsage, "", "vlmstr: diff: one other file at most"},
      {{"check", "--bogus"}, ExitUsage, "", "vlmstr: check: unknown option --bogus"},
      {{"check", "extra"}, ExitUsage, "", "vlmstr: check: no arguments (its options: --strict, --all, --like)"},
      {{"show", "81"}, ExitUsage, "", "vlmstr: show: no item 81 (the items are 1 to 80)"},
      {{"show", "3-2"}, ExitUsage, "", "vlmstr: show: no item 3-2 (the items are 1 to 80)"},
      {{"show", "--color=sometimes"}, ExitUsage, "", "vlmstr: show: --color is auto, always or never, not sometimes"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.Args) shown += a + " ";
    // A command's usage is its own: no other command's line in it.
    if (c.Code == ExitOk && c.Args.size() == 2 && c.Args[0] != "help" && c.Args[1] == "--help") {
      const RunResult r = RunProgram(VLMSTR_PATH, c.Args);
      // The general usage would list diff on an indented line of its own, so finding one here
      // means the wrong text was printed.
      EXPECT_EQ(r.Out.find("\n  diff"), std::string::npos) << shown;
      // Both ways of asking must print the same bytes: "show --help" and "help show".
      EXPECT_EQ(r.Out, RunProgram(VLMSTR_PATH, {"help", c.Args[0]}).Out) << shown;
    }
    shown.clear();
    for (const std::string& a : c.Args) shown += a + " ";
    const RunResult r = RunProgram(VLMSTR_PATH, c.Args);
    EXPECT_EQ(r.Code, c.Code) << shown << r.Err;
    // When the output is shorter than expected, substr gives what there is, and the comparison
    // fails instead of throwing.
    EXPECT_EQ(r.Out.substr(0, c.Out.size()), c.Out) << shown;
    // An empty prefix matches any output, so the rows that expect silence need this exact check.
    if (c.Out.empty()) {
      EXPECT_EQ(r.Out, "") << shown;
    }
    // Without a newline, find gives npos and the whole of standard error is compared.
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), c.Err) << shown;
    // A usage error ends with the hint, and nothing more.
    if (c.Code == ExitUsage) {
      // Compares the whole stream, where the check above sees just its first line. Rows with
      // ExitFileError are left out, so what follows their first line is not checked.
      EXPECT_EQ(r.Err, c.Err + "\nTry 'vlmstr --help' for more information.\n") << shown;
    }
  }
}

TEST(Arguments, DirectoryOptionReadsAndWritesThereAndNowhereElse) {
  Board board;
  // A decoy working directory: it has a definitions file and a prompts.txt of its own, under the
  // board's file names but with other contents. A program that ignored -C would find these
  // instead.
  ScratchDir elsewhere;
  WriteFile(elsewhere / "VLM-STR.DAT", DefsText(80));
  WriteFile(elsewhere / "prompts.txt", " 1 Press Enter to go on \"changed\"\n");
  // From elsewhere, the board's names; the relative file name is the board's.
  WriteFile(board / "prompts.txt", " 1 Press Enter to go on \"|07Go on\"\n");
  // Taken once both decoy files are in place, so that a later difference can come just from the
  // program.
  const auto before = ListDir(elsewhere.Path);
  RunResult r = RunProgram(VLMSTR_PATH, {"-C", board.Path, "import", "prompts.txt"}, {.Cwd = elsewhere.Path});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  // Slot 0 holds item 1: a length byte of 8, then the eight characters of "|07Go on", nine bytes
  // in all. The decoy's text would have given "changed" here.
  EXPECT_EQ(SlotBytes(board.Strings(), 0).substr(0, 9), "\x08|07Go on");
  // A STRINGS.DAT created in the working directory, for one, would show up as a new name.
  EXPECT_EQ(ListDir(elsewhere.Path), before);
  // With no file argument the export goes to standard output. The decoy's definitions call item 1
  // "Item 1", so the label looked for below can come just from the board's own.
  r = RunProgram(VLMSTR_PATH, {"-C", board.Path, "export"}, {.Cwd = elsewhere.Path});
  EXPECT_NE(r.Out.find(" 1 Press Enter to go on "), std::string::npos);
  // -C twice: the second is taken from the first, as make and git do.
  r = RunProgram(VLMSTR_PATH, {"-C", "/", "-C", board.Path.substr(1), "show", "1", "--color=never"},
                 {.Cwd = elsewhere.Path});
  // Without its leading slash the board's path leads to the board from / but not from elsewhere,
  // so item 1 appears just when the second -C starts where the first one led. Colour is off so
  // that no escape sequence can come before the number.
  EXPECT_EQ(r.Out.substr(0, 3), " 1 ") << r.Err;
}

}  // namespace
