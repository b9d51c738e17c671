// The session's store around its lock and its saves: nothing made before a refusal at the
// start, a save that changes nothing keeps the backup, and a failed save is said as what
// it was, not taken for a change on disk by the next.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/save_seam.h"
#include "data/strings_store.h"
#include "tests/data/data_support.h"
#include "tests/support/strings_dat.h"

namespace {

struct StoreLockTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    WriteFile("STRINGS.DAT", CurrentVersionBytes() + std::string(6480, 'x'));
  }
  void TearDown() override {
    SaveSys = RealSaveSysCalls();
    UnlockStrings();
    DataFixture::TearDown();
  }
};

// A link of another user on the way: refused before the lock file (or anything) is made.
TEST_F(StoreLockTest, ALinkOfAnotherUserIsRefusedBeforeAnythingIsMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  ASSERT_EQ(::rename("STRINGS.DAT", "real.dat"), 0);
  ASSERT_EQ(::symlink("real.dat", "STRINGS.DAT"), 0);
  ASSERT_EQ(::lchown("STRINGS.DAT", NobodyId, NobodyId), 0);
  const StringsOutcome o = LockStrings();
  EXPECT_EQ(o.Exit, ExitUnsafeLink);
  EXPECT_EQ(Listing(), "STRINGS.DAT real.dat");
}

// A save that changes nothing leaves STRINGS.BAK the backup of the last real change.
TEST_F(StoreLockTest, ASaveThatChangesNothingKeepsTheBackup) {
  ASSERT_TRUE(LockStrings().Ok());
  ASSERT_TRUE(OpenSessionStrings(false).Ok());
  const std::string first = ReadFile("STRINGS.DAT");
  Strings->Prompts[0].Assign("changed");
  ASSERT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.BAK"), first);
  // A new session saves what it read, unchanged.
  ASSERT_TRUE(LockStrings().Ok());
  ASSERT_TRUE(OpenSessionStrings(false).Ok());
  const std::string second = ReadFile("STRINGS.DAT");
  EXPECT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.BAK"), first) << "the backup of the last real change stays";
  EXPECT_EQ(ReadFile("STRINGS.DAT"), second);
  // A real change then backs up the file as this session read it.
  Strings->Prompts[1].Assign("again");
  ASSERT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.BAK"), second);
}

int PWrites = 0;

// An I/O error midway through a save in place (another hard link keeps the file): the
// save fails with that cause, the old bytes go back, and the next save is made, not
// refused as one over a file changed on disk.
TEST_F(StoreLockTest, AFailedSaveIsNotTakenForAChangeOnDisk) {
  ASSERT_EQ(::link("STRINGS.DAT", "copy.dat"), 0);
  ASSERT_TRUE(LockStrings().Ok());
  ASSERT_TRUE(OpenSessionStrings(false).Ok());
  const std::string old = ReadFile("STRINGS.DAT");
  PWrites = 0;
  SaveSys.PWrite = [](int fd, const void* b, size_t n, off_t at) -> ssize_t {
    if (++PWrites == 1) return ::pwrite(fd, b, n / 2, at);
    if (PWrites == 2) return errno = EIO, -1;
    return ::pwrite(fd, b, n, at);
  };
  Strings->Prompts[0].Assign("saved");
  std::string message;
  EXPECT_EQ(SaveStringsRecord(false, message), SaveOutcome::Failed);
  EXPECT_EQ(message, "Cannot write STRINGS.DAT: Input/output error");
  EXPECT_EQ(ReadFile("copy.dat"), old);
  SaveSys = RealSaveSysCalls();
  EXPECT_EQ(SaveStringsRecord(false, message), SaveOutcome::Saved) << message;
  EXPECT_EQ(ReadFile("copy.dat").substr(6, 6), "\x05saved");
}

}  // namespace
