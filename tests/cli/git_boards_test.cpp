// Boards in folders of one repository, each with its own VLM-STR.DAT: git diff, git log -p
// and a clean merge through the README's recipe, with the names from each board's own file.
#include <gtest/gtest.h>

#include "tests/cli/git_support.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct TwoBoards {
  GitHome Git;
  std::string Repo = Git / "repo";
  std::string Main = Repo + "/boards/main", Other = Repo + "/boards/other", Bare = Repo + "/bare";

  TwoBoards() {
    std::filesystem::create_directories(Main);
    std::filesystem::create_directories(Other);
    std::filesystem::create_directories(Bare);
    Git.Git(Repo, {"init", "-q", "-b", "main"});
    ConfigureRecipe(Git, Repo);
    const std::string vlmstr = VLMSTR_PATH;
    // One diff driver per board in a folder, for its definitions.
    for (const char* board : {"main", "other"})
      Git.Git(Repo, {"config", std::string("diff.vlmstr-") + board + ".textconv",
                     vlmstr + " export --definitions=boards/" + board + "/VLM-STR.DAT --from"});
    WriteFile(Repo + "/.gitattributes", "* text=auto\n" + RecipeAttributes +
                                            "boards/main/STRINGS.DAT diff=vlmstr-main\n"
                                            "boards/other/STRINGS.DAT diff=vlmstr-other\n");
    WriteFile(Main + "/VLM-STR.DAT", SampleDefs());
    WriteFile(Other + "/VLM-STR.DAT", DefsText(80, [](int) { return "sstr"; }));
    for (const std::string& dir : {Main, Other, Bare}) WriteFile(dir + "/STRINGS.DAT", DefaultStrings());
    Git.Git(Repo, {"add", "."});
    Git.Git(Repo, {"commit", "-qm", "boards"});
  }
  // A commit on a new branch from main that sets the slots given, board by board.
  void Branch(const std::string& name, const std::vector<std::pair<std::string, std::pair<int, std::string>>>& sets) {
    Git.Git(Repo, {"checkout", "-q", "-b", name, "main"});
    for (const auto& [dir, set] : sets) WriteFile(dir + "/STRINGS.DAT", WithSlot(ReadFile(dir + "/STRINGS.DAT"), set.first, set.second));
    Git.Git(Repo, {"commit", "-qam", name});
  }
};

TEST(GitBoards, DiffLogAndACleanMergeForTwoBoardsInFolders) {
  SKIP_WITHOUT_GIT();
  TwoBoards t;
  t.Branch("a", {{t.Main, {0, "main a"}}, {t.Other, {1, "other a"}}, {t.Bare, {2, "bare a"}}});
  t.Branch("b", {{t.Main, {3, "main b"}}, {t.Other, {4, "other b"}}});

  // Each board's names come from its own VLM-STR.DAT; the one without any goes by number.
  const std::string wantA[] = {
      "+ 1 Press Enter to go on                \"main a\"",
      "- 2 Item 2                              \"|07F|15ile to view|07: |08|**\"",
      "+ 2 Item 2                              \"other a\"",
      "+ 3                                     \"bare a\"",
  };
  const RunResult diff = t.Git.Git(t.Repo, {"diff", "main", "a"});
  for (const std::string& line : wantA) EXPECT_TRUE(Has(diff.Out, "\n" + line + "\n")) << line << "\n" << diff.Out;
  EXPECT_EQ(diff.Err, "");
  const RunResult log = t.Git.Git(t.Repo, {"log", "-p", "--all"});
  for (const std::string& line : wantA) EXPECT_TRUE(Has(log.Out, "\n" + line + "\n")) << line;
  EXPECT_TRUE(Has(log.Out, "\n+ 4 Ratio out of balance                \"main b\"\n")) << log.Out;
  EXPECT_TRUE(Has(log.Out, "\n+ 5 Item 5                              \"other b\"\n")) << log.Out;

  // Different prompts on the two branches: a clean merge, in both folders.
  const RunResult merge = t.Git.Git(t.Repo, {"merge", "--no-edit", "a"});
  EXPECT_FALSE(Has(merge.Out + merge.Err, "onflict")) << merge.Out << merge.Err;
  EXPECT_EQ(ReadFile(t.Main + "/STRINGS.DAT"), WithSlot(WithSlot(DefaultStrings(), 0, "main a"), 3, "main b"));
  EXPECT_EQ(ReadFile(t.Other + "/STRINGS.DAT"), WithSlot(WithSlot(DefaultStrings(), 1, "other a"), 4, "other b"));
  EXPECT_EQ(ReadFile(t.Bare + "/STRINGS.DAT"), WithSlot(DefaultStrings(), 2, "bare a"));
  EXPECT_EQ(t.Git.Git(t.Repo, {"status", "--porcelain"}).Out, "");
}

}  // namespace
