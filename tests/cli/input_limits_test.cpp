// Input the user gives, however long or hostile: the line mode reads a line of at most
// 64 KiB and goes on after a longer one, and no answer or message echoes a control byte
// the user typed (the text is quoted as names are).
#include <gtest/gtest.h>

#include "tests/cli/board_support.h"

namespace {

RunResult LineSession(const Board& b, const std::string& input) {
  RunOptions o{.Cwd = b.Path, .Env = {"LANG=C.UTF-8"}};
  o.Input = &input;
  return RunProgram(VLMSTR_PATH, {"--line"}, o);
}

TEST(LineLimits, ALineOver64KiBIsRefusedAndTheSessionGoesOn) {
  const std::string answer = "Line too long (over 64 KiB): not read\n[failed, 0 unsaved]\n";
  const std::string shown = "Item 3: ";
  const struct {
    const char* Name;
    std::string Input;
    int Answers;  // how many times the refusal is said
  } cases[] = {
      {"just over", std::string(64 * 1024 + 1, 'a') + "\nshow 3\nquit\n", 1},
      {"a megabyte, twice", std::string(1 << 20, 'a') + "\n" + std::string(1 << 20, 'b') + "\nshow 3\nquit\n", 2},
      {"the last line, with no line end", "show 3\n" + std::string(200000, 'a'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board b;
    const RunResult r = LineSession(b, c.Input);
    EXPECT_EQ(r.Code, 1);
    int said = 0;
    for (size_t at = r.Out.find(answer); at != std::string::npos; at = r.Out.find(answer, at + 1)) ++said;
    EXPECT_EQ(said, c.Answers) << r.Out.substr(0, 2000);
    EXPECT_NE(r.Out.find(shown), std::string::npos) << "the session goes on";
    EXPECT_LT(r.Out.size(), 4096u) << "the long line is not echoed";
  }
  // A line of exactly 64 KiB is still read.
  Board b;
  const RunResult r = LineSession(b, "set 3 " + std::string(64 * 1024 - 6, 'x') + "\nquit!\n");
  EXPECT_EQ(r.Out.find("Line too long"), std::string::npos);
}

// Text the user typed with an escape sequence in it: shown in the quoted form, never raw.
TEST(LineLimits, UserTextIsQuotedInEveryAnswer) {
  const std::string hostile = "\x1B]0;X\x07";
  const std::string quoted = "$'\\e]0;X\\x07'";
  const struct {
    const char* Name;
    bool Line;  // a line-mode command; else a command's arguments
    std::vector<std::string> Args;
    std::string Want;  // a line the answer holds
  } cases[] = {
      {"show", true, {"show " + hostile}, "No item " + quoted + "; the items are 1 to 80"},
      {"list", true, {"list " + hostile}, "No range " + quoted + "; a range is N or N-M (the items are 1 to 80)"},
      {"an unknown command", true, {hostile}, "Unknown command " + quoted + "; help lists the commands"},
      {"vlmstr show", false, {"show", hostile}, "vlmstr: show: no item " + quoted + " (the items are 1 to 80)"},
      {"vlmstr get", false, {"get", hostile}, "vlmstr: get: no item " + quoted + "; the items are 1 to 80"},
      {"vlmstr set", false, {"set", hostile, "x"}, "vlmstr: set: no item " + quoted + "; the items are 1 to 80"},
      {"vlmstr COMMAND", false, {hostile}, "vlmstr: unknown command " + quoted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board b;
    const RunResult r = c.Line ? LineSession(b, c.Args[0] + "\nquit\n") : b.Run(c.Args);
    const std::string all = r.Out + r.Err;
    EXPECT_EQ(all.find('\x1B'), std::string::npos) << all;
    EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
    EXPECT_NE(all.find(c.Want + "\n"), std::string::npos) << all;
  }
}

}  // namespace

namespace {

// import lists the first 20 errors of its input and their count, as check does; --all
// lists every one. In the text format and in a PO file alike.
TEST(ImportLimits, TwentyErrorsOfAKindThenTheirCount) {
  std::string text, po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  for (int k = 0; k < 400; ++k) text += "81 File to edit \"x\"\n";
  for (int k = 0; k < 30; ++k) po += "msgid \"m" + std::to_string(k) + "\"\nmsgstr \"x\"\n\n";
  const struct {
    const char* Name;
    std::string Input;
    size_t Errors;  // lines of errors in all
  } cases[] = {{"the text format", text, 400}, {"a PO file", po, 30}};
  for (const auto& c : cases) {
    for (const bool all : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (all ? ", --all" : ""));
      Board b;
      WriteFile(b / "in.txt", c.Input);
      const RunResult r = b.Run(all ? std::vector<std::string>{"import", "--all", b / "in.txt"}
                                    : std::vector<std::string>{"import", b / "in.txt"});
      EXPECT_EQ(r.Code, 1);
      const std::vector<std::string> lines = Lines(r.Err);
      const size_t listed = all ? c.Errors : 20;
      // The errors listed, the count of the rest (not with --all), the last word.
      ASSERT_EQ(lines.size(), listed + (all ? 0 : 1) + 1) << r.Err.substr(0, 3000);
      if (!all) {
        EXPECT_EQ(lines[20], "... and " + std::to_string(c.Errors - 20) + " more errors (--all lists them all)");
      }
      EXPECT_EQ(lines.back(), "vlmstr: " + (b / "in.txt") + ": nothing imported");
    }
  }
}

}  // namespace
