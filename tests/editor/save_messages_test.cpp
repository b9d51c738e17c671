// F10 on a full disk: the message row says what stopped the save, in the system's words,
// first that the backup cannot be made, then, told to go on, that the save failed.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "data/save_seam.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/table_case.h"

namespace editortest {
namespace {

std::string Original() { return StringsBytes({{0, "First prompt text"}, {44, "Slot forty-four"}}); }

struct FullDisk : EditorRun {
  bool Mounted = false;
  void SetUp() override {
    EditorRun::SetUp();
    if (::mount("tmpfs", Dir.Path.c_str(), "tmpfs", 0, "size=64k") != 0) return;
    Mounted = true;
    ASSERT_EQ(::chdir(Dir.Path.c_str()), 0);  // into the mount
    UseDefinitions(DefinitionsText());
    UseStrings(Original());
    // What is left filled up.
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    char block[512] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
  }
  void TearDown() override {
    if (Mounted) {
      ASSERT_EQ(::chdir("/"), 0);
      ::umount2(Dir.Path.c_str(), MNT_DETACH);
    }
    EditorRun::TearDown();
  }
};

TEST_F(FullDisk, F10SaysWhatStoppedTheSave) {
  if (!Mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); needs root";
  const TableCase<std::string, std::string> cases[] = {
      {"the backup cannot be made", "{Enter}Kept{Enter}{F10}",
       "No backup, STRINGS.BAK: No space left on device* F10: save anyway, ESC: exit"},
      {"told to go on, the save fails", "{Enter}Kept{Enter}{F10}{F10}",
       "Error saving STRINGS.DAT*  No space left on device*  Press any key..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Restart();
    EXPECT_EQ(Run(c.Input), WaitingForKey);
    EXPECT_EQ(MessageRow(), c.Want);
    EXPECT_EQ(StringsFile(), Original());
  }
}

// The longest causes the system gives are cut so that the message, with "Press any key...",
// stays within the row (a message reaching its last inner column would scroll the window).
int FailingErrno = 0;
int FailOpenWith(int, const char*, int, mode_t) {
  errno = FailingErrno;
  return -1;
}

struct FailingOpen : EditorRun {
  void TearDown() override {
    SaveSys = RealSaveSysCalls();
    EditorRun::TearDown();
  }
};

TEST_F(FailingOpen, F10KeepsTheCauseWithinTheRow) {
  const TableCase<int, std::string> cases[] = {
      {"a short cause, whole", ENOSPC, "Error saving STRINGS.DAT*  No space left on device*  Press any key..."},
      {"the longest, cut", ELOOP, "Error saving STRINGS.DAT*  Too many levels of symbolic lin*  Press any key..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Restart();
    UseDefinitions(DefinitionsText());
    UseStrings(Original());
    FailingErrno = c.Input;
    SaveSys.OpenAt = &FailOpenWith;
    EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}"), WaitingForKey);
    EXPECT_EQ(MessageRow(), c.Want);
    EXPECT_EQ(StringsFile(), Original());
  }
}

}  // namespace
}  // namespace editortest
