// The git textconv driver that the README shows: git diff of a STRINGS.DAT as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/board_support.h"

namespace {

TEST(TextConv, GitDiffShowsTheChangedPromptAsText) {
  const std::string git = "/usr/bin/git";
  if (!std::filesystem::exists(git)) GTEST_SKIP() << "no git";
  Board board;
  // The environment keeps the user's and the system's git configuration out of the test and
  // supplies the identity without which the commit below fails.
  const std::vector<std::string> env = {"GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1", "HOME=" + board.Path,
                                        "GIT_AUTHOR_NAME=t", "GIT_AUTHOR_EMAIL=t@t", "GIT_COMMITTER_NAME=t",
                                        "GIT_COMMITTER_EMAIL=t@t"};
  auto run = [&](std::vector<std::string> args) { return RunProgram(git, args, {.Cwd = board.Path, .Env = env}); };
  WriteFile(board / ".gitattributes", "STRINGS.DAT diff=vlmstr\n");
  ASSERT_EQ(run({"init", "-q"}).Code, 0);
  // Git appends the path of the file to convert to this command, so it ends in --from and the path
  // becomes that option's value. The attribute above only names the driver; this gives it a
  // command.
  ASSERT_EQ(run({"config", "diff.vlmstr.textconv", std::string(VLMSTR_PATH) + " export --from"}).Code, 0);
  ASSERT_EQ(run({"add", "."}).Code, 0);
  ASSERT_EQ(run({"commit", "-qm", "board"}).Code, 0);
  // The import comes after the commit, so the diff has the default prompt on one side and this one
  // on the other.
  WriteFile(board / "p.txt", " 3 No downloads here \"|12Not here\"\n");
  ASSERT_EQ(board.Run({"import", "p.txt"}).Code, 0);
  const RunResult diff = run({"diff", "--", "STRINGS.DAT"});
  EXPECT_EQ(diff.Code, 0) << diff.Err;
  EXPECT_NE(diff.Out.find("\n- 3 No downloads here                   \"|09You may not download from this area!\"\n"
                          "+ 3 No downloads here                   \"|12Not here\"\n"),
            std::string::npos)
      << diff.Out;
}

}  // namespace
