// A board in git under the common attribute lines: the README's recipe keeps both files'
// bytes through clone, edit, commit and clone again; and without it, check names git's
// line-end conversion and gives a fix that truly lasts past the next clone.
#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/git_support.h"
#include "tests/support/table_case.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A STRINGS.DAT that git's text detection takes for text: no NUL byte, a CR LF pair
// (slot 0's length byte 13 and its first character) and a length byte 10 (a LF).
std::string TextLookingStrings() {
  std::string s = StringsBytesOf([](int k) { return std::string(80, static_cast<char>('A' + k % 26)); }, 'x');
  s = WithSlot(s, 0, "\n|07Press|CR|");
  s = WithSlot(s, 1, "|09Denied!");
  return s;
}

const char* const AttributeLines[] = {"* text=auto\n", "* text eol=lf\n", "* -text\n", "* text eol=crlf\n",
                                      "* text=auto eol=crlf\n"};

TEST(GitAttributes, TheRecipeKeepsBothFilesThroughCloneEditCommitAndCloneAgain) {
  SKIP_WITHOUT_GIT();
  for (const char* line : AttributeLines) {
    SCOPED_TRACE(line);
    GitHome git;
    const std::string first = git / "first", second = git / "second", third = git / "third";
    std::filesystem::create_directory(first);
    git.Git(first, {"init", "-q"});
    WriteFile(first + "/.gitattributes", std::string(line) + RecipeAttributes);
    WriteFile(first + "/VLM-STR.DAT", SampleDefs());
    WriteFile(first + "/STRINGS.DAT", TextLookingStrings());
    git.Git(first, {"add", "."});
    git.Git(first, {"commit", "-qm", "board"});

    git.Git(git.Path, {"clone", "-q", first, second});
    EXPECT_EQ(ReadFile(second + "/VLM-STR.DAT"), SampleDefs());
    ASSERT_EQ(ReadFile(second + "/STRINGS.DAT"), TextLookingStrings());
    const RunResult set = git.Vlmstr(second, {"set", "3", "|12Edited", "--no-backup"});
    ASSERT_EQ(set.Code, ExitOk) << set.Err;
    const std::string edited = ReadFile(second + "/STRINGS.DAT");
    git.Git(second, {"commit", "-qam", "edit"});

    git.Git(git.Path, {"clone", "-q", second, third});
    EXPECT_EQ(ReadFile(third + "/VLM-STR.DAT"), SampleDefs());
    EXPECT_EQ(ReadFile(third + "/STRINGS.DAT"), edited);
    const RunResult check = git.Vlmstr(third, {"check", "--strict"});
    EXPECT_EQ(check.Code, ExitOk) << check.Out;
    EXPECT_EQ(git.Git(third, {"status", "--porcelain"}).Out, "");
  }
}

// Without the recipe "* text=auto" stores the definitions with LF line ends, and a clone
// gets them so. check says why and what to do; doing just that, a clone has them whole.
TEST(GitAttributes, CheckNamesGitsConversionAndItsFixLasts) {
  SKIP_WITHOUT_GIT();
  GitHome git;
  const std::string first = git / "first", second = git / "second", third = git / "third";
  std::filesystem::create_directory(first);
  git.Git(first, {"init", "-q"});
  WriteFile(first + "/.gitattributes", "* text=auto\n");
  WriteFile(first + "/VLM-STR.DAT", SampleDefs());
  git.Git(first, {"add", "."});
  git.Git(first, {"commit", "-qm", "board"});
  git.Git(git.Path, {"clone", "-q", first, second});
  ASSERT_EQ(ReadFile(second + "/VLM-STR.DAT").find('\r'), std::string::npos);

  const RunResult check = git.Vlmstr(second, {"check"});
  EXPECT_EQ(check.Code, ExitFound);
  const std::string said = Lines(check.Out).at(0);
  EXPECT_EQ(said.rfind("VLM-STR.DAT:1: error: the lines end with LF alone; the editor needs CR LF line ends and "
                       "reads this file as one line. In this git work tree git's line-end conversion (a text "
                       "attribute such as \"* text=auto\", or core.autocrlf) is the likely cause: add "
                       "\"VLM-STR.DAT -text\" at the end of .gitattributes, then run ",
                       0),
            0u)
      << said;
  // A STRINGS.DAT that git took for text lost its CR LF pair: check names git there too.
  WriteFile(first + "/STRINGS.DAT", TextLookingStrings());
  git.Git(first, {"add", "STRINGS.DAT"});
  git.Git(first, {"commit", "-qm", "strings"});
  git.Git(second, {"pull", "-q", "--no-rebase"});
  EXPECT_EQ(ReadFile(second + "/STRINGS.DAT").size(), 6485u);
  EXPECT_TRUE(Has(git.Vlmstr(second, {"check"}).Out,
                  "STRINGS.DAT: warning: 6485 bytes, not 6486; the editor reads what is missing as empty prompts; "
                  "in this git work tree git's line-end conversion may have changed it: add \"STRINGS.DAT -text\" at "
                  "the end of .gitattributes\n"));

  // The command as check gives it, run as given.
  const size_t from = said.find("then run ") + 9, to = said.rfind(" and commit");
  ASSERT_NE(to, std::string::npos) << said;
  WriteFile(second + "/.gitattributes", "* text=auto\nVLM-STR.DAT -text\n");
  const RunResult fix = git.Shell(second, said.substr(from, to - from));
  ASSERT_EQ(fix.Code, 0) << fix.Err;
  git.Git(second, {"commit", "-qam", "CR LF kept"});
  git.Git(git.Path, {"clone", "-q", second, third});
  EXPECT_EQ(ReadFile(third + "/VLM-STR.DAT"), SampleDefs());
  EXPECT_EQ(git.Vlmstr(third, {"check"}).Code, ExitOk);
}

}  // namespace
