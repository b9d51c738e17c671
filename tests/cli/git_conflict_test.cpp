// A conflict in a board kept in a folder of a repository: what the merge says and leaves
// for git diff, resolve taking a side item by item from git's index stages, and the line
// mode taking them from what the merge left in the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "base/halt.h"
#include "data/git_tree.h"
#include "tests/cli/git_support.h"
#include "tests/support/table_case.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(GitConflict, TheMergeNamesTheBoardAndTheNextStepAndGitDiffShowsTheSides) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  EXPECT_TRUE(Has(t.Merge.Out, "base:    1 Item 1                              \"base 1\"\n"
                               "ours:    1 Item 1                              \"ours 1\"\n"
                               "theirs:  1 Item 1                              \"theirs one, longer\"\n"))
      << t.Merge.Out;
  EXPECT_TRUE(Has(t.Merge.Err, "vlmstr: merge: 2 conflicts in boards/main/STRINGS.DAT, which keeps our side's "
                               "prompt for each\n"
                               "vlmstr: next: git diff shows them; vlmstr resolve boards/main/STRINGS.DAT (or git "
                               "mergetool) takes a side for each, then git add boards/main/STRINGS.DAT and go on as git says\n"))
      << t.Merge.Err;
  EXPECT_FALSE(Has(t.Merge.Out + t.Merge.Err, ".merge_file")) << t.Merge.Out << t.Merge.Err;
  EXPECT_EQ(t.Strings().substr(0, 6486), t.Merged);

  // During the conflict, git diff shows each conflicting item's sides between markers.
  const RunResult diff = t.Git.Git(t.Repo, {"diff"});
  EXPECT_TRUE(Has(diff.Out, "++<<<<<<< ours\n"
                            " + 1 Item 1                              \"ours 1\"\n"
                            "++||||||| base\n"
                            "++ 1 Item 1                              \"base 1\"\n"
                            "++=======\n"
                            "+  1 Item 1                              \"theirs one, longer\"\n"
                            "++>>>>>>> theirs\n"))
      << diff.Out;
  EXPECT_TRUE(Has(diff.Out, "+  5 Item 5                              \"Y\"\n")) << diff.Out;
}

TEST(GitConflict, ResolveTakesASideItemByItem) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  struct Want {
    int Code;
    std::function<std::string(const Conflicted&)> Strings;  // the file after; null: as it was
    std::vector<std::string> Said;                          // parts of standard output
  };
  const TableCase<std::string, Want> cases[] = {
      {"ours, theirs", "o\nt\n",
       {ExitOk, [](const Conflicted& c) { return SlotFrom(c.Merged, 4, c.Theirs); },
        {"Took ours:  1 Item 1                              \"ours 1\"\n",
         "Took theirs:  5 Item 5                              \"Y\"\n",
         "Resolved boards/main/STRINGS.DAT. Next: git add boards/main/STRINGS.DAT, then git commit"}}},
      {"theirs (longer), base, in words", "theirs\n  base \n",
       {ExitOk, [](const Conflicted& c) { return SlotFrom(SlotFrom(c.Merged, 0, c.Theirs), 4, c.Base); }, {}}},
      {"a new text, checked by the item's type", "n Hello \\x41\nn maybe\nn \"yes\"\n",
       {ExitOk, [](const Conflicted& c) { return WithSlot(WithSlot(c.Merged, 0, "Hello \\x41"), 4, "Yes"); },
        {"Not taken: "}}},
      {"an answer it does not know, asked again", "x\no\no\n",
       {ExitOk, [](const Conflicted& c) { return c.Merged; }, {"No answer x\n"}}},
      {"q: nothing written", "o\nq\n", {ExitFound, nullptr, {"Nothing written; boards/main/STRINGS.DAT is still in conflict"}}},
      {"the input ends: nothing written", "o\n", {ExitFound, nullptr, {"Nothing written"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // The stages stay in git's index whatever resolve writes; the file is put back each time.
    WriteFile(t.Board + "/STRINGS.DAT", t.Merged + "trailer");
    const RunResult r = t.Resolve(c.Input);
    EXPECT_EQ(r.Code, c.Want.Code) << r.Out << r.Err;
    for (const std::string& part : c.Want.Said) EXPECT_TRUE(Has(r.Out, part)) << part << "\n" << r.Out;
    EXPECT_TRUE(t.Strings() == (c.Want.Strings ? c.Want.Strings(t) : t.Merged + "trailer"));
  }

  // An editor at work on the board: resolve stops before it asks anything.
  {
    const int lock = ::open((t.Board + "/STRINGS.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(lock, F_OFD_SETLK, &whole), 0);
    WriteFile(t.Board + "/STRINGS.DAT", t.Merged);
    const RunResult r = t.Resolve("o\no\n");
    ::close(lock);
    EXPECT_EQ(r.Code, ExitLocked);
    EXPECT_TRUE(Has(r.Err, "STRINGS.DAT is in use by another process")) << r.Err;
    EXPECT_FALSE(Has(r.Out, "Conflict 1 of 2")) << r.Out;
    EXPECT_TRUE(t.Strings() == t.Merged);
  }

  // Resolved: git add and the commit go on as usual, and the commit holds the chosen prompts.
  WriteFile(t.Board + "/STRINGS.DAT", t.Merged);
  ASSERT_EQ(t.Resolve("t\nb\n").Code, ExitOk);
  t.Git.Git(t.Repo, {"add", "boards/main/STRINGS.DAT"});
  t.Git.Git(t.Repo, {"commit", "-q", "--no-edit"});
  EXPECT_TRUE(t.Git.Git(t.Repo, {"show", "HEAD:boards/main/STRINGS.DAT"}).Out ==
              SlotFrom(SlotFrom(t.Merged, 0, t.Theirs), 4, t.Base));
  EXPECT_EQ(t.Git.Git(t.Repo, {"status", "--porcelain"}).Out, "");
  // Nothing is in conflict now.
  const RunResult none = t.Resolve("");
  EXPECT_EQ(none.Code, ExitOk);
  EXPECT_EQ(none.Out, "boards/main/STRINGS.DAT has no conflict in git's index; nothing to resolve\n");
}

// What was changed in the file since the merge (the editor's save, set) stays: only the
// conflicting prompts come from the sides. A file that is no whole record gets the merge.
TEST(GitConflict, ResolveKeepsWhatChangedSinceTheMerge) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  const std::string trailer = t.Strings().substr(6486), edited = WithSlot(t.Merged, 30, "edited");
  const std::string taken = SlotFrom(SlotFrom(t.Merged, 0, t.Theirs), 4, t.Theirs);
  const std::string keptLine = "Kept as it is now (changed since the merge): 31 Item 31                             \"edited\"\n";
  struct Want {
    std::string Strings;  // the file after
    bool Kept;            // the kept line said
  };
  const TableCase<std::string, Want> cases[] = {
      {"saved since the merge", edited, {WithSlot(taken, 30, "edited"), true}},
      {"set since, the conflicts still after it", edited + trailer, {WithSlot(taken, 30, "edited"), true}},
      {"as the merge left it", t.Merged + trailer, {taken, false}},
      {"no whole record", edited + "x", {taken, false}},
  };
  const std::string answers = "t\nt\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    WriteFile(t.Board + "/STRINGS.DAT", c.Input);
    const RunResult r = t.Resolve(answers);
    EXPECT_EQ(r.Code, ExitOk) << r.Out << r.Err;
    EXPECT_EQ(Has(r.Out, keptLine), c.Want.Kept) << r.Out;
    EXPECT_TRUE(t.Strings() == c.Want.Strings);
  }
}

// set on a file left in conflict: the save says that the conflicts keep our side, git still
// sees the file as conflicted, and resolve then keeps what set stored.
TEST(GitConflict, SetBeforeResolvingSaysSoAndResolveKeepsIt) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  const RunResult set = t.Git.Vlmstr(t.Board, {"set", "31", "edited", "--no-backup"});
  EXPECT_EQ(set.Code, ExitOk) << set.Err;
  EXPECT_EQ(set.Err, "vlmstr: set: STRINGS.DAT: the merge conflicts in items 1, 5 keep our side's prompt; git's index "
                     "still has the sides: vlmstr resolve takes a side for each\n");
  EXPECT_TRUE(t.Strings() == WithSlot(t.Merged, 30, "edited"));
  EXPECT_EQ(t.Git.Git(t.Repo, {"status", "--porcelain", "--", "boards/main/STRINGS.DAT"}).Out, "UU boards/main/STRINGS.DAT\n");
  ASSERT_EQ(t.Resolve("t\nb\n").Code, ExitOk);
  EXPECT_TRUE(t.Strings() == WithSlot(SlotFrom(SlotFrom(t.Merged, 0, t.Theirs), 4, t.Base), 30, "edited"));
  // Without a conflict, set says nothing more.
  const RunResult again = t.Git.Vlmstr(t.Board, {"set", "31", "again", "--no-backup"});
  EXPECT_EQ(again.Err, "");
}

// The line mode on a file left in conflict: it says so on opening, conflicts lists the
// sides, resolve takes one an item; after save, git add and the commit hold the sides taken.
TEST(GitConflict, TheLineModeResolvesAFileLeftInConflict) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  const std::string input =
      "resolve 1\nresolve 2 t\nresolve 5 x\nconflicts\nresolve 1 t\nset 5 y\nconflicts\nresolve 5 base\nsave\nquit\n";
  const RunResult r = RunProgram(VLMSTR_PATH, {"--line"}, {.Cwd = t.Board, .Env = t.Git.Env(), .Input = &input});
  EXPECT_EQ(r.Code, ExitFound) << r.Err;  // three answers refused
  const std::vector<std::string> said = Lines(r.Out);
  // Each line and how often it is said: conflicts lists twice, before and after the answers
  // (set gave item 5 a text of its own, so each conflict has a side, as after resolve 5 base).
  const std::pair<std::string, int> lines[] = {
      {"Merge conflicts in items 1, 5 not resolved: ours shown; conflicts lists them, resolve ITEM SIDE takes a side", 1},
      {"Which side? resolve 1 ours, theirs or base (o, t, b)", 1},
      {"Item 2 has no merge conflict; conflicts lists them", 1},
      {"Which side? resolve 5 ours, theirs or base (o, t, b)", 1},
      {"base:    1 Item 1                              \"base 1\"", 2},
      {"ours:    1 Item 1                              \"ours 1\"", 2},
      {"theirs:  1 Item 1                              \"theirs one, longer\"", 2},
      {"now:     1 Item 1                              \"ours 1\"", 1},
      {"now:     1 Item 1                              \"theirs one, longer\"", 1},
      {"theirs:  5 Item 5                              \"Y\"", 2},
      {"now:     5 Item 5                              \"Yes\"", 1},
      {"2 conflicts have no side yet; conflicts lists them", 1},
      {"1 conflict has no side yet; conflicts lists them", 1},
      {"Each conflict has a side: save, then git add STRINGS.DAT and go on as git says", 2},
      {"Saved STRINGS.DAT", 1},
  };
  for (const auto& [line, times] : lines) EXPECT_EQ(std::count(said.begin(), said.end(), line), times) << line << "\n" << r.Out;
  const std::string want = WithSlot(WithSlot(t.Merged, 0, "theirs one, longer"), 4, "Yes");
  EXPECT_TRUE(t.Strings() == want);
  t.Git.Git(t.Repo, {"add", "boards/main/STRINGS.DAT"});
  t.Git.Git(t.Repo, {"commit", "-q", "--no-edit"});
  EXPECT_TRUE(t.Git.Git(t.Repo, {"show", "HEAD:boards/main/STRINGS.DAT"}).Out == want);

  // Once saved, the file holds no conflicts: the line mode says nothing of them.
  const std::string more = "conflicts\nquit\n";
  const RunResult after = RunProgram(VLMSTR_PATH, {"--line"}, {.Cwd = t.Board, .Env = t.Git.Env(), .Input = &more});
  EXPECT_EQ(Lines(after.Out).at(2),
            "No merge conflicts in STRINGS.DAT as opened (vlmstr resolve reads them from git's index)");
}

// Sides that cannot be merged (another version, another size): the messages name the
// board's path and the side, never git's temporary files, and end with the step that
// takes one side whole; taken so, the file is theirs.
TEST(GitConflict, SidesThatCannotBeMergedAreNamedByThePath) {
  SKIP_WITHOUT_GIT();
  const std::string path = "boards/main/STRINGS.DAT";
  const std::string next = "vlmstr: next: " + path + " keeps our side; git checkout --theirs " + path +
                           " takes theirs whole, then git add " + path + " and go on as git says\n";
  std::string v12 = DefaultStrings();
  v12.replace(0, 6, "\x81\x9A\x99\x99\x99\x19");
  struct Want {
    std::string Merge, Resolve;  // the merge's first line on standard error, resolve's
  };
  const TableCase<std::string, Want> cases[] = {
      {"another version", v12,
       {"vlmstr: merge: " + path + " (base), " + path + " (ours) and " + path +
            " (theirs) are not all of one version; nothing merged\n",
        "vlmstr: resolve: the sides of " + path + " are not all of one version; take one whole with git checkout "
        "--ours " + path + " (or --theirs), then git add " + path + "\n"}},
      {"a short file", DefaultStrings().substr(0, 100),
       {"vlmstr: " + path + " (theirs): 100 bytes, not the 6486 of a STRINGS.DAT; nothing merged\n",
        "vlmstr: resolve: " + path + ": their side's file has 100 bytes, not the 6486 of a STRINGS.DAT; take one "
        "whole with git checkout --ours " + path + " (or --theirs), then git add " + path + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    GitHome git;
    const std::string repo = git / "repo", board = repo + "/boards/main";
    std::filesystem::create_directories(board);
    git.Git(repo, {"init", "-q", "-b", "main"});
    ConfigureRecipe(git, repo);
    WriteFile(repo + "/.gitattributes", RecipeAttributes);
    WriteFile(board + "/STRINGS.DAT", DefaultStrings());
    git.Git(repo, {"add", "."});
    git.Git(repo, {"commit", "-qm", "base"});
    git.Git(repo, {"checkout", "-q", "-b", "theirs"});
    WriteFile(board + "/STRINGS.DAT", c.Input);
    git.Git(repo, {"commit", "-qam", "theirs"});
    git.Git(repo, {"checkout", "-q", "main"});
    WriteFile(board + "/STRINGS.DAT", WithSlot(DefaultStrings(), 0, "ours"));
    git.Git(repo, {"commit", "-qam", "ours"});
    const RunResult merge = git.Git(repo, {"merge", "--no-edit", "theirs"}, 1);
    EXPECT_TRUE(Has(merge.Err, c.Want.Merge + next)) << merge.Err;
    EXPECT_FALSE(Has(merge.Out + merge.Err, ".merge_file")) << merge.Err;
    EXPECT_TRUE(ReadFile(board + "/STRINGS.DAT") == WithSlot(DefaultStrings(), 0, "ours"));
    const RunResult resolve = RunProgram(VLMSTR_PATH, {"resolve", path}, {.Cwd = repo, .Env = git.Env()});
    EXPECT_EQ(resolve.Err, c.Want.Resolve);
    // The step as given.
    git.Git(repo, {"checkout", "--theirs", path});
    git.Git(repo, {"add", path});
    EXPECT_TRUE(ReadFile(board + "/STRINGS.DAT") == c.Input);
  }
}

// The next steps are command lines: a path the shell would split or expand is one word of
// them, quoted; one it takes literally stands as it is.
TEST(GitConflict, TheNextStepsPathIsOneShellWord) {
  SKIP_WITHOUT_GIT();
  const TableCase<std::string, std::string> words[] = {
      {"plain", "boards/main/STRINGS.DAT", "boards/main/STRINGS.DAT"},
      {"a blank and a quote", "my boards/it's/STRINGS.DAT", "'my boards/it'\\''s/STRINGS.DAT'"},
      {"the shell's own characters", "a$b*;c/STRINGS.DAT", "'a$b*;c/STRINGS.DAT'"},
      {"a tilde first", "~x/STRINGS.DAT", "'~x/STRINGS.DAT'"},
      {"UTF-8", "b\xC3\xA4r/STRINGS.DAT", "b\xC3\xA4r/STRINGS.DAT"},
      {"a control byte", "a\tb/STRINGS.DAT", "$'a\\tb/STRINGS.DAT'"},
  };
  GitHome git;
  for (const auto& c : words) {
    SCOPED_TRACE(CaseTrace(c));
    EXPECT_EQ(ShellWord(c.Input), c.Want);
    if (c.Input.find('\t') == std::string::npos) {  // $'...' is bash's, not sh's
      EXPECT_EQ(git.Shell(git.Path, "printf %s " + ShellWord(c.Input)).Out, c.Input);
    }
  }

  // The merge's next step, pasted into the shell as it stands, resolves the file.
  const std::string dir = git / "repo", path = "my boards/it's/STRINGS.DAT";
  std::filesystem::create_directories(dir + "/my boards/it's");
  InitRecipeRepository(git, dir);
  auto commit = [&](const std::string& text) {
    WriteFile(dir + "/" + path, WithSlot(DefaultStrings(), 0, text));
    git.Git(dir, {"add", "."});
    git.Git(dir, {"commit", "-qm", text});
  };
  commit("base");
  git.Git(dir, {"checkout", "-q", "-b", "other"});
  commit("theirs");
  git.Git(dir, {"checkout", "-q", "main"});
  commit("ours");
  const RunResult merge = git.Git(dir, {"merge", "--no-edit", "other"}, 1);
  const std::string quoted = "'my boards/it'\\''s/STRINGS.DAT'";
  const size_t from = merge.Err.find("vlmstr resolve " + quoted);
  ASSERT_NE(from, std::string::npos) << merge.Err;
  const std::string step = merge.Err.substr(from, std::string("vlmstr resolve ").size() + quoted.size());
  const RunResult r = git.Shell(dir, "echo t | " + std::string(VLMSTR_PATH) + step.substr(6));
  EXPECT_EQ(r.Code, ExitOk) << r.Out << r.Err;
  EXPECT_TRUE(Has(r.Out, "Next: git add " + quoted + ", then git commit\n")) << r.Out;
  EXPECT_TRUE(ReadFile(dir + "/" + path) == WithSlot(DefaultStrings(), 0, "theirs"));
}

// The path is a file's path as it is: a directory holding two conflicted files, or a
// pattern that would match one, is no file to resolve.
TEST(GitConflict, ResolveTakesOneFileByItsPathAsItIs) {
  SKIP_WITHOUT_GIT();
  GitHome git;
  const std::string dir = git / "repo";
  for (const char* board : {"/b1", "/b2"}) std::filesystem::create_directories(dir + board);
  InitRecipeRepository(git, dir);
  auto commit = [&](const std::string& text) {
    for (const char* board : {"/b1/STRINGS.DAT", "/b2/STRINGS.DAT"})
      WriteFile(dir + board, text.empty() ? DefaultStrings() : WithSlot(DefaultStrings(), 0, text));
    git.Git(dir, {"add", "."});
    git.Git(dir, {"commit", "-qm", "c"});
  };
  commit("");
  git.Git(dir, {"checkout", "-q", "-b", "other"});
  commit("theirs");
  git.Git(dir, {"checkout", "-q", "main"});
  commit("ours");
  git.Git(dir, {"merge", "--no-edit", "other"}, 1);
  const std::string conflicted = ReadFile(dir + "/b1/STRINGS.DAT");

  struct Want {
    int Code;
    std::string Out, Err;  // parts
  };
  const TableCase<std::string, Want> cases[] = {
      {"a directory", ".", {ExitUsage, "", "vlmstr: resolve: . holds more than one conflicted file; name one of them\n"}},
      {"a pattern", "b?/STRINGS.DAT", {ExitFileError, "", "resolve: b?/STRINGS.DAT: no such file here"}},
      {"one file", "b1/STRINGS.DAT", {ExitOk, "Resolved b1/STRINGS.DAT.", ""}},
  };
  const std::string answer = "t\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const RunResult r = RunProgram(VLMSTR_PATH, {"resolve", c.Input}, {.Cwd = dir, .Env = git.Env(), .Input = &answer});
    EXPECT_EQ(r.Code, c.Want.Code) << r.Out << r.Err;
    EXPECT_TRUE(Has(r.Out, c.Want.Out)) << r.Out;
    EXPECT_TRUE(Has(r.Err, c.Want.Err)) << r.Err;
  }
  EXPECT_TRUE(ReadFile(dir + "/b1/STRINGS.DAT") == WithSlot(DefaultStrings(), 0, "theirs"));
  EXPECT_TRUE(ReadFile(dir + "/b2/STRINGS.DAT") == conflicted);
}

// From the board's own folder: the path git's merge named (from the top of the work tree)
// and the path from there both find the conflict; a path to no file is an error, not
// "nothing to resolve".
TEST(GitConflict, ResolveFromAFolderBelowTheTop) {
  SKIP_WITHOUT_GIT();
  Conflicted t;
  struct Want {
    int Code;
    std::string Out, Err;  // parts
  };
  const TableCase<std::string, Want> cases[] = {
      {"the path as the merge names it", "boards/main/STRINGS.DAT",
       {ExitOk, "Resolved ../../boards/main/STRINGS.DAT. Next: git add ../../boards/main/STRINGS.DAT", ""}},
      {"the path from here", "STRINGS.DAT", {ExitOk, "Resolved STRINGS.DAT. Next: git add STRINGS.DAT", ""}},
      {"no such file", "nosuch/STRINGS.DAT",
       {ExitFileError, "", "vlmstr: resolve: nosuch/STRINGS.DAT: no such file here; name the conflicted file as "
                           "git status shows it\n"}},
  };
  const std::string answers = "t\nt\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    WriteFile(t.Board + "/STRINGS.DAT", t.Merged);
    const RunResult r = RunProgram(VLMSTR_PATH, {"resolve", c.Input}, {.Cwd = t.Board, .Env = t.Git.Env(), .Input = &answers});
    EXPECT_EQ(r.Code, c.Want.Code) << r.Out << r.Err;
    EXPECT_TRUE(Has(r.Out, c.Want.Out)) << r.Out;
    EXPECT_TRUE(Has(r.Err, c.Want.Err)) << r.Err;
    EXPECT_TRUE(t.Strings() == (c.Want.Code == ExitOk ? SlotFrom(SlotFrom(t.Merged, 0, t.Theirs), 4, t.Theirs) : t.Merged));
  }
}

TEST(GitConflict, ResolveOutsideAWorkTreeOrWithASideDeleted) {
  SKIP_WITHOUT_GIT();
  GitHome git;
  Board board;
  const RunResult outside = RunProgram(VLMSTR_PATH, {"resolve"}, {.Cwd = board.Path, .Env = git.Env()});
  EXPECT_EQ(outside.Code, ExitFileError);
  EXPECT_TRUE(Has(outside.Err, "vlmstr: resolve: git ls-files failed; resolve works in a git work tree\n"))
      << outside.Err;
  EXPECT_EQ(board.Strings(), DefaultStrings());

  // Deleted on their side: no prompt to take, git's own commands say which file stays.
  const std::string& dir = board.Path;
  InitRecipeRepository(git, dir);
  git.Git(dir, {"add", "."});
  git.Git(dir, {"commit", "-qm", "base"});
  git.Git(dir, {"checkout", "-q", "-b", "gone"});
  git.Git(dir, {"rm", "-q", "STRINGS.DAT"});
  git.Git(dir, {"commit", "-qm", "gone"});
  git.Git(dir, {"checkout", "-q", "main"});
  board.SetStrings(WithSlot(DefaultStrings(), 0, "changed"));
  git.Git(dir, {"commit", "-qam", "changed"});
  git.Git(dir, {"merge", "-q", "--no-edit", "gone"}, 1);
  const RunResult deleted = RunProgram(VLMSTR_PATH, {"resolve"}, {.Cwd = dir, .Env = git.Env()});
  EXPECT_EQ(deleted.Code, ExitFound);
  EXPECT_EQ(deleted.Err, "vlmstr: resolve: STRINGS.DAT was deleted on their side; keep it with git add STRINGS.DAT, "
                         "or delete it with git rm STRINGS.DAT\n");
}

// Rebase and cherry-pick replay a change to STRINGS.DAT through the merge driver too: a
// change to another prompt goes through cleanly, one to the same prompt stops for resolve.
TEST(GitConflict, RebaseAndCherryPickThroughTheDriver) {
  SKIP_WITHOUT_GIT();
  GitHome git;
  Board repo;
  const std::string& dir = repo.Path;
  InitRecipeRepository(git, dir, "* text=auto\n");
  WriteFile(dir + "/.gitignore", "STRINGS.BAK\nSTRINGS.LCK\n");
  git.Git(dir, {"add", "."});
  git.Git(dir, {"commit", "-qm", "base"});
  auto commitOn = [&](const std::string& branch, int slot, const std::string& text) {
    git.Git(dir, {"checkout", "-q", branch});
    repo.SetStrings(WithSlot(repo.Strings(), slot, text));
    git.Git(dir, {"commit", "-qam", branch + " " + text});
  };
  git.Git(dir, {"branch", "topic"});
  git.Git(dir, {"branch", "pick"});
  commitOn("main", 5, "main 6");
  commitOn("topic", 3, "topic 4");
  commitOn("pick", 7, "pick 8");
  commitOn("pick", 5, "pick 6");

  git.Git(dir, {"checkout", "-q", "topic"});
  git.Git(dir, {"rebase", "-q", "main"});
  EXPECT_TRUE(repo.Strings() == WithSlot(WithSlot(DefaultStrings(), 5, "main 6"), 3, "topic 4"));

  git.Git(dir, {"checkout", "-q", "main"});
  git.Git(dir, {"cherry-pick", "pick~1"});
  EXPECT_TRUE(repo.Strings() == WithSlot(WithSlot(DefaultStrings(), 5, "main 6"), 7, "pick 8"));
  const RunResult clash = git.Git(dir, {"cherry-pick", "pick"}, 1);
  EXPECT_TRUE(Has(clash.Err, "vlmstr resolve STRINGS.DAT")) << clash.Err;
  const std::string answer = "t\n";
  const RunResult resolved = RunProgram(VLMSTR_PATH, {"resolve"}, {.Cwd = dir, .Env = git.Env(), .Input = &answer});
  ASSERT_EQ(resolved.Code, ExitOk) << resolved.Out << resolved.Err;
  git.Git(dir, {"add", "STRINGS.DAT"});
  git.Git(dir, {"-c", "core.editor=true", "cherry-pick", "--continue"});
  EXPECT_TRUE(git.Git(dir, {"show", "HEAD:STRINGS.DAT"}).Out ==
              WithSlot(WithSlot(DefaultStrings(), 5, "pick 6"), 7, "pick 8"));
  EXPECT_EQ(git.Git(dir, {"status", "--porcelain"}).Out, "");
}

}  // namespace

namespace {

// resolve's next step is what git goes on with after the add, for each way git stops in a
// conflict: a commit, a --continue, or nothing at all after a stash or checkout -m.
TEST(GitConflict, ResolveEndsWithWhatGitGoesOnWith) {
  SKIP_WITHOUT_GIT();
  GitHome git;
  Board repo;
  const std::string& dir = repo.Path;
  InitRecipeRepository(git, dir);
  WriteFile(dir + "/.gitignore", "STRINGS.BAK\nSTRINGS.LCK\n");
  git.Git(dir, {"add", "."});
  git.Git(dir, {"commit", "-qm", "base"});
  auto set = [&](const std::string& text) { repo.SetStrings(WithSlot(DefaultStrings(), 0, text)); };
  git.Git(dir, {"checkout", "-q", "-b", "other"});
  set("other");
  git.Git(dir, {"commit", "-qam", "other"});
  git.Git(dir, {"checkout", "-q", "main"});
  set("main");
  git.Git(dir, {"commit", "-qam", "main"});

  struct Op {
    std::vector<std::vector<std::string>> Stop;  // git commands, the last one stopping in the conflict
                                                  // ("wip": a change written to the work tree)
    std::string Next;                             // the end of resolve's last line
    std::vector<std::vector<std::string>> Undo;   // back to main as it was (or on to the end)
  };
  const TableCase<Op, int> cases[] = {  // the exit code of the command that stops
      {"merge", {{{"merge", "--no-edit", "other"}}, ", then git commit\n", {{"merge", "--abort"}}}, 1},
      {"cherry-pick", {{{"cherry-pick", "other"}}, ", then git cherry-pick --continue\n", {{"cherry-pick", "--abort"}}}, 1},
      {"stash pop",
       {{{"checkout", "-q", "main~1"}, {"wip"}, {"stash", "-q"}, {"checkout", "-q", "main"}, {"stash", "pop"}},
        "; that ends it (after git stash or git checkout -m there is nothing to commit)\n",
        {{"reset", "-q", "--hard"}, {"stash", "drop", "-q"}}},
       1},
      {"checkout -m",
       {{{"checkout", "-q", "main~1"}, {"wip"}, {"checkout", "-m", "main"}},
        "; that ends it (after git stash or git checkout -m there is nothing to commit)\n",
        {{"reset", "-q", "--hard"}}},
       0},
      {"am",
       {{{"format-patch", "-q", "-1", "other", "-o", git / "patches"}, {"am", "-3", git / "patches/0001-other.patch"}},
        ", then git am --continue\n",
        {{"am", "--abort"}}},
       128},
      // Last: the rebase goes on to its end and rewrites the branch.
      {"rebase",
       {{{"checkout", "-q", "other"}, {"rebase", "main"}},
        ", then git rebase --continue\n",
        {{"add", "STRINGS.DAT"}, {"-c", "core.editor=true", "rebase", "--continue"}, {"show", "HEAD:STRINGS.DAT"},
         {"checkout", "-q", "main"}}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (size_t i = 0; i < c.Input.Stop.size(); ++i) {
      if (c.Input.Stop[i][0] == "wip") set("wip");  // a change in the work tree to carry
      else git.Git(dir, c.Input.Stop[i], i + 1 == c.Input.Stop.size() ? c.Want : 0);
    }
    const std::string answer = "t\n";
    const RunResult r = RunProgram(VLMSTR_PATH, {"resolve"}, {.Cwd = dir, .Env = git.Env(), .Input = &answer});
    EXPECT_EQ(r.Code, ExitOk) << r.Out << r.Err;
    EXPECT_TRUE(r.Out.ends_with("Resolved STRINGS.DAT. Next: git add STRINGS.DAT" + c.Input.Next)) << r.Out;
    for (const auto& undo : c.Input.Undo) {
      const RunResult u = git.Git(dir, undo);
      // The rebased commit holds the side taken.
      if (undo[0] == "show") {
        EXPECT_TRUE(u.Out == WithSlot(DefaultStrings(), 0, "other"));
      }
    }
    EXPECT_TRUE(repo.Strings() == WithSlot(DefaultStrings(), 0, "main"));
  }
}

}  // namespace
