// Every command's messages with a hostile name in them (an escape sequence, a newline):
// the name is quoted, so that each message stays one line of plain text; and numbers are
// shown as given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

struct HostileCase {
  const char* Name;
  std::function<void(const Board&)> Prepare;
  std::vector<std::string> Args;
  int Code;
  std::string Err;
  std::string Out = "";  // what a command that reports on standard output writes there
};

TEST(HostileNames, EveryCommandQuotesTheNamesInItsMessages) {
  const std::string clear = "/x\x1b[2J\ny";
  const HostileCase cases[] = {
      {"import of a file that is not there", nullptr, {"import", clear}, ExitFileError,
       "vlmstr: $'/x\\e[2J\\ny': No such file or directory\n"},
      {"import of a file with errors",
       [](const Board& b) { WriteFile(b / "bad\nname.txt", "1 x \"y\"\n"); },
       {"import", "bad\nname.txt"},
       ExitFound,
       "$'bad\\nname.txt':1:3: item 1 is \"Press Enter to go on\" in VLM-STR.DAT, not \"x\"\n"
       "vlmstr: $'bad\\nname.txt': nothing imported\n"},
      {"export to a directory that is not there", nullptr, {"export", "/nonexistent\n/x"}, ExitFileError,
       "vlmstr: $'/nonexistent\\n/x': No such file or directory\n"},
      {"diff with a file that is not there", nullptr, {"diff", clear}, ExitFileError,
       "vlmstr: $'/x\\e[2J\\ny': not found\n"},
      {"a link through a name that is not a directory",
       [](const Board& b) {
         ::unlink((b / "STRINGS.DAT").c_str());
         WriteFile(b / "a\nb", "");
         ::symlink("a\nb/STRINGS.DAT", (b / "STRINGS.DAT").c_str());
       },
       {"export"},
       ExitNoStrings,
       "vlmstr: STRINGS.DAT: cannot be read: $'a\\nb': Not a directory\n"},
      {"check through the same link",
       [](const Board& b) {
         ::unlink((b / "STRINGS.DAT").c_str());
         WriteFile(b / "a\nb", "");
         ::symlink("a\nb/STRINGS.DAT", (b / "STRINGS.DAT").c_str());
       },
       {"check"},
       ExitFound,
       "",
       "STRINGS.DAT: error: cannot be read: $'a\\nb': Not a directory\n1 error, 0 warnings\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board;
    if (c.Prepare) c.Prepare(board);
    const RunResult r = board.Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << r.Err;
    EXPECT_EQ(r.Err, c.Err) << r.Out;
    EXPECT_EQ(r.Out, c.Out);
    // Whatever the message, no byte of the name reaches the terminal raw.
    EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find('\x1b'), std::string::npos) << r.Out;
  }
}

// A number is shown as it was given, all its digits.
TEST(HostileNames, ImportShowsTheItemNumberAsGiven) {
  const TableCase<std::string, std::string> cases[] = {
      {"twenty digits", "99999999999999999999 x \"y\"\n",
       "p.txt:1:1: no item 99999999999999999999; the items are 1 to 80\n"},
      {"five digits of an item", "00080 x \"y\"\n", "p.txt:1:1: no item 00080; the items are 1 to 80\n"},
      {"four digits", "0081 x \"y\"\n", "p.txt:1:1: no item 0081; the items are 1 to 80\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    WriteFile(board / "p.txt", c.Input);
    const RunResult r = board.Run({"import", "p.txt"});
    EXPECT_EQ(r.Code, ExitFound);
    EXPECT_EQ(r.Err, c.Want + "vlmstr: p.txt: nothing imported\n");
  }
}

// A backup that cannot be written: import refuses with the cause and exit code 9, and
// --no-backup saves without it.
TEST(ImportBackup, NoBackupNoSaveUnlessToldSo) {
  Board board;
  const std::string before = board.Strings();
  WriteFile(board / "p.txt", " 1 Press Enter to go on \"|15Go\"\n");
  ASSERT_EQ(::mkdir((board / "STRINGS.BAK").c_str(), 0755), 0);
  RunResult r = board.Run({"import", "p.txt"});
  EXPECT_EQ(r.Code, ExitNoBackup);
  EXPECT_EQ(r.Err, "vlmstr: Cannot write STRINGS.BAK: Is a directory; nothing written (--no-backup saves without it)\n");
  EXPECT_EQ(r.Out, "");
  EXPECT_TRUE(board.Strings() == before);
  r = board.Run({"import", "--no-backup", "p.txt"});
  EXPECT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: 1 prompt changed (1 listed)\n");
  EXPECT_EQ(SlotBytes(board.Strings(), 0).substr(0, 6), "\x05|15Go");
  // Room for the backup again: it is made, of the file as read.
  ASSERT_EQ(::rmdir((board / "STRINGS.BAK").c_str()), 0);
  WriteFile(board / "p.txt", " 1 Press Enter to go on \"Again\"\n");
  const std::string saved = board.Strings();
  r = board.Run({"import", "p.txt"});
  EXPECT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_TRUE(ReadFile(board / "STRINGS.BAK") == saved);
}

// merge into the board's own STRINGS.DAT saves as import does: no backup, no save, unless
// --no-backup.
TEST(ImportBackup, MergeIntoTheBoardTakesNoBackupAlike) {
  Board board;
  const std::string base = board.Strings();
  WriteFile(board / "base.dat", base);
  WriteFile(board / "theirs.dat", WithSlot(base, 0, "Theirs"));
  ASSERT_EQ(::mkdir((board / "STRINGS.BAK").c_str(), 0755), 0);
  RunResult r = board.Run({"merge", "base.dat", "STRINGS.DAT", "theirs.dat"});
  EXPECT_EQ(r.Code, ExitNoBackup) << r.Err;
  EXPECT_EQ(r.Err, "vlmstr: Cannot write STRINGS.BAK: Is a directory; nothing written (--no-backup saves without it)\n");
  EXPECT_TRUE(board.Strings() == base);
  r = board.Run({"merge", "--no-backup", "base.dat", "STRINGS.DAT", "theirs.dat"});
  EXPECT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(SlotBytes(board.Strings(), 0).substr(0, 7), "\x06Theirs");
}

}  // namespace
