// What a shell user expects of the commands: "-" for standard input, the locale's
// character set, and a file that is no STRINGS.DAT named as such.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

// The board's commands through the shell, so that standard input can be a pipe or a file.
RunResult Shell(const Board& board, const std::string& line) {
  return RunProgram("/bin/sh", {"-c", "cd '" + board.Path + "' && " + line});
}

// The shell line that feeds import (VLMSTR stands for the program); what it reports; the
// prompt then in slot 0.
using StdinCase = TableCase<std::string, std::pair<std::string, std::string>>;

TEST(Import, DashReadsStandardInput) {
  const StdinCase cases[] = {
      {"a pipe", "printf ' 1 Press Enter to go on \"|15Piped\"\\n' | VLMSTR import -",
       {"STRINGS.DAT: 1 prompt changed (1 listed)\n", "|15Piped"}},
      {"a file given with <", "printf ' 1 Press Enter to go on \"From a file\"\\n' > in.txt && VLMSTR import - < in.txt",
       {"STRINGS.DAT: 1 prompt changed (1 listed)\n", "From a file"}},
      {"a dry run", "printf ' 1 Press Enter to go on \"Not saved\"\\n' | VLMSTR import --dry-run -",
       {"STRINGS.DAT: 1 prompt would change (1 listed); nothing written\n", "|07Press |15ENTER|07 to continue|**"}},
      // As cat reads it: from where the shell's read left the file, not from its start.
      {"a file of which a line was read before",
       "printf 'not a prompt line\\n 1 Press Enter to go on \"Past the first\"\\n' > in.txt && "
       "{ read skipped; VLMSTR import -; } < in.txt",
       {"STRINGS.DAT: 1 prompt changed (1 listed)\n", "Past the first"}},
  };
  for (const StdinCase& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    std::string line = c.Input;
    line.replace(line.find("VLMSTR"), 6, VLMSTR_PATH);
    const RunResult r = Shell(board, line);
    ASSERT_EQ(r.Code, ExitOk) << r.Err;
    // A dry run lists the change before its count.
    EXPECT_EQ(Lines(r.Out).back(), c.Want.first.substr(0, c.Want.first.size() - 1)) << r.Out;
    const std::string slot = SlotBytes(board.Strings(), 0);
    EXPECT_EQ(slot.substr(1, static_cast<unsigned char>(slot[0])), c.Want.second);
  }
}

// A socket cannot be opened by a name as a pipe or a file can; it is read all the same.
TEST(Import, DashReadsAStandardInputThatIsASocket) {
  Board board;
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const std::string line = " 1 Press Enter to go on \"Through a socket\"\n";
  ASSERT_EQ(::write(pair[0], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::shutdown(pair[0], SHUT_WR);
  const RunResult r = RunProgram(VLMSTR_PATH, {"-C", board.Path, "import", "-"}, {.Cwd = "/", .Stdin = pair[1]});
  ::close(pair[0]);
  ::close(pair[1]);
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: 1 prompt changed (1 listed)\n");
  const std::string slot = SlotBytes(board.Strings(), 0);
  EXPECT_EQ(slot.substr(1, static_cast<unsigned char>(slot[0])), "Through a socket");
}

TEST(Import, DashWithNothingOnStandardInputChangesNothing) {
  Board board;
  const std::string before = board.Strings();
  const RunResult r = board.Run({"import", "-"});  // standard input is /dev/null
  EXPECT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: no prompt changed (0 listed)\n");
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(board.Strings(), before);
}

// The locale's variables as the environment gives them (LC_ALL, LC_CTYPE, LANG; empty is
// unset) and item 3 as show writes it.
using LocaleCase = TableCase<std::vector<std::string>, std::string>;

TEST(Show, WritesTheEditorsStandInsUnderALocaleThatIsNotUtf8) {
  const std::string head = " 3 No downloads here                   ";
  const std::string utf8 = head + "\xE2\x86\x90[2Jbell\xE2\x88\x99 \xE2\x96\xA0 \xC3\xA9\n";
  const std::string ascii = head + "<[2Jbell. # e\n";
  const LocaleCase cases[] = {
      {"LANG names UTF-8", {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, utf8},
      {"LANG is C", {"LC_ALL=", "LC_CTYPE=", "LANG=C"}, ascii},
      {"no locale at all", {"LC_ALL=", "LC_CTYPE=", "LANG="}, ascii},
      {"LC_ALL over LANG", {"LC_ALL=POSIX", "LC_CTYPE=", "LANG=en_US.UTF-8"}, ascii},
      {"LC_CTYPE over LANG", {"LC_ALL=", "LC_CTYPE=de_DE.utf8", "LANG=C"}, utf8},
      {"a Latin-1 locale", {"LC_ALL=", "LC_CTYPE=", "LANG=de_DE.ISO-8859-1"}, ascii},
  };
  Board board;
  board.SetStrings(WithSlot(DefaultStrings(), 2, "|14\x1b[2Jbell\x07 \xFE \x82"));
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const RunResult r = board.Run({"show", "3", "--color=never"}, c.Input);
    ASSERT_EQ(r.Code, ExitOk) << r.Err;
    EXPECT_EQ(r.Out, c.Want);
  }
}

// Each file named with --from, and what export says of it.
using NotStringsCase = TableCase<std::string, std::pair<int, std::string>>;

TEST(Export, AFileThatIsNoStringsFileIsNamedAsSuch) {
  Board board;
  std::string old = DefaultStrings();
  old.replace(0, 6, std::string("\x81\x9A\x99\x99\x99\x19", 6));
  std::string shortOld = old.substr(0, 100);
  const NotStringsCase cases[] = {
      {"the definitions file", "VLM-STR.DAT",
       {ExitVersion, "vlmstr: VLM-STR.DAT: not a STRINGS.DAT (a file of 6150 bytes; a STRINGS.DAT has 6486)\n"}},
      {"text of 12 bytes", "text.txt",
       {ExitVersion, "vlmstr: text.txt: not a STRINGS.DAT (a file of 12 bytes; a STRINGS.DAT has 6486)\n"}},
      {"another version, whole", "old.dat",
       {ExitVersion, "vlmstr: old.dat: version 1.2000000000E+00, not the current 1.3000000000E+00\n"}},
      {"another version, cut short", "short.dat",
       {ExitVersion, "vlmstr: short.dat: version 1.2000000000E+00, not the current 1.3000000000E+00\n"}},
      {"the right size, no version", "zeros.dat",
       {ExitVersion, "vlmstr: zeros.dat: version 0.0000000000E+00, not the current 1.3000000000E+00\n"}},
  };
  WriteFile(board / "text.txt", "hello world\n");
  WriteFile(board / "old.dat", old);
  WriteFile(board / "short.dat", shortOld);
  WriteFile(board / "zeros.dat", std::string(6486, '\0'));
  for (const NotStringsCase& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const RunResult r = board.Run({"export", "--from=" + c.Input});
    EXPECT_EQ(r.Code, c.Want.first);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, c.Want.second);
  }
}

}  // namespace
