// Names in the commands' messages: a hostile name (a newline, an escape sequence, a byte
// that is not UTF-8) is quoted, so that the message stays one line of plain text; a
// plain one, blanks and all, stays as it is.
#include <gtest/gtest.h>

#include "text/output.h"
#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

// The name Complain is given, and the line it makes.
const TableCase<std::string, std::string> ComplaintCases[] = {
    {"plain", "prompts.txt", "vlmstr: prompts.txt: No such file or directory\n"},
    {"blank", "my prompts.txt", "vlmstr: my prompts.txt: No such file or directory\n"},
    {"escape sequence and newline", "/x\x1b[2J\ny", "vlmstr: $'/x\\e[2J\\ny': No such file or directory\n"},
    {"not UTF-8", "prompts\xFF.txt", "vlmstr: $'prompts\\xFF.txt': No such file or directory\n"},
};

TEST(QuotedNames, ComplainQuotesTheNameItIsGiven) {
  for (const auto& c : ComplaintCases) {
    SCOPED_TRACE(CaseTrace(c));
    Err.Buf.clear();
    Complain(c.Input, "No such file or directory");
    EXPECT_EQ(Err.Buf, c.Want);
  }
  Err.Buf.clear();
}

// -C with a directory that cannot be entered names it in its message.
TEST(QuotedNames, DirectoryOptionNamesTheDirectoryQuoted) {
  const TableCase<std::string, std::string> cases[] = {
      {"plain", "/nonexistent-board", "vlmstr: cannot change to directory /nonexistent-board: No such file or directory\n"},
      {"blank", "/nonexistent board", "vlmstr: cannot change to directory /nonexistent board: No such file or directory\n"},
      {"newline", "/nonexistent\nboard", "vlmstr: cannot change to directory $'/nonexistent\\nboard': No such file or directory\n"},
      {"escape sequence", "/x\x1b[2J\ny",
       "vlmstr: cannot change to directory $'/x\\e[2J\\ny': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const RunResult r = RunProgram(VLMSTR_PATH, {"-C", c.Input});
    EXPECT_EQ(r.Code, ExitFileError);
    EXPECT_EQ(r.Err, c.Want);
    EXPECT_EQ(r.Out, "");
  }
}

}  // namespace
