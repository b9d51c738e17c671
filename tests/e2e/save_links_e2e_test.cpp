// Links of another user on STRINGS.DAT's way, run as root against the real binary with
// uid 65534 as the other user: a dangling link makes start-up create nothing, and a
// link swapped in between the load and F10 cannot redirect the save.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/halt.h"
#include "tests/e2e/editor_e2e_support.h"

namespace editore2e {
namespace {

#if VLM_HAVE_EDITOR

namespace fs = std::filesystem;
constexpr uid_t Nobody = 65534;

// A root-only file that a save must never touch.
struct Protected {
  std::string Path;
  std::string Bytes = "root only\n";
  explicit Protected(const Editor& e) : Path(e.Dir / "protected") {
    WriteFile(Path, Bytes);
    ::chmod(Path.c_str(), 0600);
  }
};

// A symbolic link at path to target, owned by uid 65534.
void NobodysLink(const std::string& target, const std::string& path) {
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  ASSERT_EQ(::lchown(path.c_str(), Nobody, Nobody), 0);
}

TEST(SaveLinksE2E, ADanglingLinkOfAnotherUserCreatesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link of uid 65534";
  Editor e;
  e.Definitions(editortest::DefinitionsText());
  NobodysLink(e.Dir / "planted", e.Dir / "STRINGS.DAT");
  ASSERT_TRUE(e.Start()) << e.P.Error;
  ASSERT_TRUE(e.P.WaitExit()) << e.P.View.Dump();
  EXPECT_EQ(e.P.ExitCode(), ExitUnsafeLink);
  EXPECT_TRUE(e.P.View.Contains("Link STRINGS.DAT belongs to uid 65534: not followed."))
      << e.P.View.Dump();
  EXPECT_FALSE(fs::exists(e.Dir / "planted"));
  EXPECT_TRUE(fs::is_symlink(e.Dir / "STRINGS.DAT"));
}

// STRINGS.DAT is root's link into a directory of uid 65534, who swaps the file there for
// a link while the editor runs.
TEST(SaveLinksE2E, ALinkSwappedInAfterTheLoadDoesNotRedirectTheSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act for uid 65534";
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "swapped for a dangling link" : "swapped for a link to a root-only file");
    Editor e;
    e.Definitions(editortest::DefinitionsText());
    Protected root(e);
    const std::string theirs = e.Dir / "theirs";
    ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
    const std::string original = StringsBytes({{0, "Loaded"}});
    WriteFile(theirs + "/strings.bin", original);
    ASSERT_EQ(::chown((theirs + "/strings.bin").c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(theirs.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::symlink("theirs/strings.bin", (e.Dir / "STRINGS.DAT").c_str()), 0);

    ASSERT_TRUE(e.StartShown()) << e.P.Error;
    ASSERT_TRUE(e.WaitCellsText(2, 30, "Loaded")) << e.P.View.Dump();
    e.Key(VTERM_KEY_ENTER);
    e.Type("Written by root");
    e.Key(VTERM_KEY_ENTER);
    ASSERT_TRUE(e.WaitCellsText(2, 30, "Written by root")) << e.P.View.Dump();

    const std::string target = dangling ? e.Dir / "appears" : root.Path;
    ASSERT_EQ(::rename((theirs + "/strings.bin").c_str(), (theirs + "/kept.bin").c_str()), 0);
    NobodysLink(target, theirs + "/strings.bin");

    e.F(10);
    ASSERT_TRUE(e.WaitCellsText(22, 1, "Link theirs/strings.bin belongs to uid 65534: not followed.")) << e.P.View.Dump();
    EXPECT_FALSE(e.P.Exited);
    // Nothing redirected, nothing written: a second F10 is refused the same way.
    e.F(10);
    ASSERT_TRUE(e.Abort()) << e.P.View.Dump();
    EXPECT_EQ(ReadFile(root.Path), root.Bytes);
    EXPECT_FALSE(fs::exists(e.Dir / "appears"));
    EXPECT_EQ(ReadFile(theirs + "/kept.bin"), original);
    EXPECT_TRUE(fs::is_symlink(theirs + "/strings.bin"));
  }
}

#endif

}  // namespace
}  // namespace editore2e
