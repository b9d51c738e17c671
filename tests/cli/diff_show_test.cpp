// diff against the defaults or another file, and show with and without colour.
#include <pty.h>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/board_support.h"

namespace {

TEST(Diff, AgainstTheDefaultsAndAnotherFile) {
  Board board;
  RunResult r = board.Run({"diff"});
  EXPECT_EQ(r.Code, ExitOk);
  EXPECT_EQ(r.Out, "");
  // Bytes behind a text are no part of it: a shorter text over a longer one is the short text.
  std::string changed = WithSlot(DefaultStrings(), 0, "|15Go");
  changed = WithSlot(changed, 42, "|15\"x\" said");  // item 77
  board.SetStrings(changed);
  r = board.Run({"diff"});
  const std::string againstDefaults = r.Out;
  EXPECT_EQ(r.Code, ExitFound);
  EXPECT_EQ(r.Out,
            "- 1 Press Enter to go on                \"|07Press |15ENTER|07 to continue|**\"\n"
            "+ 1 Press Enter to go on                \"|15Go\"\n"
            "-77 Quote header                        \"|15|~1 |07said ...|CR\"\n"
            "+77 Quote header                        \"|15\\\"x\\\" said\"\n");
  // Against a file of the defaults, the same lines: slot 14's default is cut to the slot's
  // 80 characters, as the editor stores it.
  WriteFile(board / "other.dat", DefaultStrings());
  r = board.Run({"diff", "other.dat"});
  EXPECT_EQ(r.Code, ExitFound);
  EXPECT_EQ(r.Out, againstDefaults);
  WriteFile(board / "other.dat", changed);
  r = board.Run({"diff", "other.dat"});
  EXPECT_EQ(r.Code, ExitOk);
  EXPECT_EQ(r.Out, "");
  struct Case {
    std::vector<std::string> Args;
    std::function<void(const Board&)> Setup;
    int Code;
  } cases[] = {
      {{"diff", "nothere"}, [](const Board&) {}, ExitFileError},
      {{"diff", "other.dat"}, [](const Board& b) { WriteFile(b / "other.dat", "short"); }, ExitVersion},
      {{"diff"}, [](const Board& b) { b.SetStrings(""); }, ExitVersion},
      {{"diff"}, [](const Board& b) { WriteFile(b / "VLM-STR.DAT", ""); }, ExitDefinitions},
  };
  for (const Case& c : cases) {
    Board b;
    c.Setup(b);
    r = b.Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args.back() << ": " << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err, "");
  }
}

TEST(Show, ColoursAsThePreviewWholePromptsAndNoControlsPassed) {
  Board board;
  board.SetStrings(WithSlot(WithSlot(DefaultStrings(), 1, std::string(80, 'w')), 2, "|14\x1b[2Jbell\x07"));
  // The glyphs as UTF-8 whatever the locale the tests run under.
  RunResult r = board.Run({"show", "1-3", "--color=never"}, {"LC_ALL=C.UTF-8"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out,
            " 1 Press Enter to go on                Press ENTER to continue|**\n"
            " 2 File to view                        " + std::string(80, 'w') + "\n"
            " 3 No downloads here                   \xE2\x86\x90[2Jbell\xE2\x88\x99\n");
  r = board.Run({"show", "1", "--color=always"});
  EXPECT_EQ(r.Out, " 1 Press Enter to go on                \x1b[0;37;40mPress \x1b[0;97;40mENTER\x1b[0;37;40m to "
                   "continue|**\x1b[0m\n");
  // auto: no colour into a pipe.
  r = board.Run({"show", "1"});
  EXPECT_EQ(r.Out.find('\x1b'), std::string::npos);
  // Every item in order when none is named.
  r = board.Run({"show"});
  ASSERT_EQ(Lines(r.Out).size(), 80u);
  EXPECT_EQ(Lines(r.Out)[79].substr(0, 16), "80 File to edit ");
}

// show --color=auto on a terminal: colour, unless NO_COLOR is set and not empty.
std::string ShowOnTerminal(const std::string& dir, const char* noColor) {
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (noColor) ::setenv("NO_COLOR", noColor, 1);
    else ::unsetenv("NO_COLOR");
    ::execl(VLMSTR_PATH, VLMSTR_PATH, "-C", dir.c_str(), "show", "1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(master);
  ::waitpid(pid, nullptr, 0);
  return out;
}

TEST(Show, AutoColourOnATerminalUnlessNoColor) {
  Board board;
  EXPECT_NE(ShowOnTerminal(board.Path, nullptr).find("\x1b[0;97;40mENTER"), std::string::npos);
  EXPECT_NE(ShowOnTerminal(board.Path, "").find("\x1b[0;97;40mENTER"), std::string::npos);
  const std::string plain = ShowOnTerminal(board.Path, "1");
  EXPECT_NE(plain.find("Press ENTER to continue"), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
}

}  // namespace
