// Real git as co-sysops run it, in a clean environment: no system or global settings, HOME
// and the settings' home a scratch directory, English messages, no pager, no prompts; and
// the README's recipe for a board kept in git.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/board_support.h"

inline const std::string GitPath = "/usr/bin/git";

// A home for git, and the commands run with it.
struct GitHome : ScratchDir {
  GitHome() : ScratchDir("vlmstr-git") { WriteFile(*this / ".gitconfig", ""); }
  std::vector<std::string> Env() const {
    return {"HOME=" + Path, "XDG_CONFIG_HOME=" + Path, "GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=" + Path + "/.gitconfig",
            "GIT_AUTHOR_NAME=a", "GIT_AUTHOR_EMAIL=a@example.org", "GIT_COMMITTER_NAME=c",
            "GIT_COMMITTER_EMAIL=c@example.org", "GIT_PAGER=cat", "PAGER=cat", "GIT_TERMINAL_PROMPT=0",
            "GIT_EDITOR=true", "LC_ALL=C.UTF-8"};
  }
  // git args in dir; a code other than want fails the test.
  RunResult Git(const std::string& dir, const std::vector<std::string>& args, int want = 0) const {
    RunResult r = RunProgram(GitPath, args, {.Cwd = dir, .Env = Env()});
    EXPECT_EQ(r.Code, want) << "git " << ::testing::PrintToString(args) << " in " << dir << ":\n" << r.Out << r.Err;
    return r;
  }
  // vlmstr args in dir, with git's environment (a textconv or driver it runs sees the same).
  RunResult Vlmstr(const std::string& dir, const std::vector<std::string>& args) const {
    return RunProgram(VLMSTR_PATH, args, {.Cwd = dir, .Env = Env()});
  }
  // /bin/sh -c command in dir.
  RunResult Shell(const std::string& dir, const std::string& command) const {
    return RunProgram("/bin/sh", {"-c", command}, {.Cwd = dir, .Env = Env()});
  }
};

#define SKIP_WITHOUT_GIT() \
  if (!std::filesystem::exists(GitPath)) GTEST_SKIP() << "no git (scripts/deps installs it)"

// The .gitattributes lines of the README's recipe, for every board in the work tree.
inline const std::string RecipeAttributes = "VLM-STR.DAT -text\nSTRINGS.DAT -text merge=vlmstr diff=vlmstr\n";

// The recipe's settings in the repository at dir: the drivers and the mergetool.
inline void ConfigureRecipe(const GitHome& git, const std::string& dir) {
  const std::string vlmstr = VLMSTR_PATH;
  git.Git(dir, {"config", "diff.vlmstr.textconv", vlmstr + " export --from"});
  git.Git(dir, {"config", "merge.vlmstr.driver", vlmstr + " merge --path=%P %O %A %B"});
  git.Git(dir, {"config", "mergetool.vlmstr.cmd", vlmstr + " resolve \"$MERGED\""});
  git.Git(dir, {"config", "mergetool.vlmstr.trustExitCode", "true"});
}

// A new repository at dir on branch main with the recipe's settings and its attribute lines
// (after before, an attribute line of the repository's own such as "* text=auto\n").
inline void InitRecipeRepository(const GitHome& git, const std::string& dir, const std::string& before = "") {
  git.Git(dir, {"init", "-q", "-b", "main"});
  ConfigureRecipe(git, dir);
  WriteFile(dir + "/.gitattributes", before + RecipeAttributes);
}

// The sample definitions, with their CR LF line ends.
inline std::string SampleDefs() { return ReadFile(std::string(VLM_SAMPLES_DIR) + "/VLM-STR.DAT"); }

// file with slot k's 81 bytes taken whole from another file.
inline std::string SlotFrom(std::string file, int k, const std::string& from) {
  file.replace(SlotOffset(k), 81, SlotBytes(from, k));
  return file;
}

// A repository whose board in boards/main conflicts in items 1 and 5 (slots 0 and 4);
// ours also changed slot 10 and theirs slot 20, which merge cleanly. Item 5 is a Boo.
struct Conflicted {
  GitHome Git;
  std::string Repo = Git / "repo";
  std::string Board = Repo + "/boards/main";
  std::string Base = WithSlot(WithSlot(DefaultStrings(), 0, "base 1"), 4, "Yes");
  std::string Ours = WithSlot(WithSlot(WithSlot(Base, 0, "ours 1"), 4, "No"), 10, "ours 11");
  std::string Theirs = WithSlot(WithSlot(WithSlot(Base, 0, "theirs one, longer"), 4, "Y"), 20, "theirs 21");
  std::string Merged = SlotFrom(Ours, 20, Theirs);  // ours on the conflicts
  RunResult Merge;

  Conflicted() {
    std::filesystem::create_directories(Board);
    Git.Git(Repo, {"init", "-q", "-b", "main"});
    ConfigureRecipe(Git, Repo);
    Git.Git(Repo, {"config", "diff.vlmstr-main.textconv",
                   std::string(VLMSTR_PATH) + " export --definitions=boards/main/VLM-STR.DAT --from"});
    WriteFile(Repo + "/.gitattributes", "* text=auto\n" + RecipeAttributes + "boards/main/STRINGS.DAT diff=vlmstr-main\n");
    WriteFile(Repo + "/.gitignore", "STRINGS.BAK\nSTRINGS.LCK\n");
    WriteFile(Board + "/VLM-STR.DAT", DefsText(80, [](int k) { return k == 5 ? "Boo" : "sstr"; }));
    Commit("base", Base);
    Git.Git(Repo, {"checkout", "-q", "-b", "theirs"});
    Commit("theirs", Theirs);
    Git.Git(Repo, {"checkout", "-q", "main"});
    Commit("ours", Ours);
    Merge = Git.Git(Repo, {"merge", "--no-edit", "theirs"}, 1);
  }
  void Commit(const std::string& message, const std::string& strings) {
    WriteFile(Board + "/STRINGS.DAT", strings);
    Git.Git(Repo, {"add", "."});
    Git.Git(Repo, {"commit", "-qm", message});
  }
  std::string Strings() const { return ReadFile(Board + "/STRINGS.DAT"); }
  // resolve in the repository, the answers on its standard input.
  RunResult Resolve(const std::string& answers, const std::vector<std::string>& args = {"boards/main/STRINGS.DAT"}) {
    std::vector<std::string> all = {"resolve"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(VLMSTR_PATH, all, {.Cwd = Repo, .Env = Git.Env(), .Input = &answers});
  }
};

