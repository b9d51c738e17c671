// The session's hold on STRINGS.DAT: the lock, the changed-on-disk check, the leftovers
// of a killed save, the backup and the links of another user.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/save_seam.h"
#include "data/strings_store.h"
#include "base/halt.h"
#include "tests/data/data_support.h"

namespace {

// Builds the 6486-byte file the tests start from: six version bytes, then 80 slots of a length
// byte and 80 letters. Slot k has length k % 9, so its letters run on past the length, and a save
// that cleared the unused part of a slot would no longer match.
std::string OldImage() {
  std::string s("\x81\x66\x66\x66\x66\x26", 6);
  for (int k = 0; k < 80; ++k) {
    s.push_back(static_cast<char>(k % 9));
    for (int i = 0; i < 80; ++i) s.push_back(static_cast<char>('a' + (k * 3 + i) % 26));
  }
  return s;
}


struct StoreTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    SaveSys = RealSaveSysCalls();
    WriteFile("STRINGS.DAT", OldImage());
  }
  void TearDown() override {
    SaveSys = RealSaveSysCalls();
    // The session's lock goes with the test, so that the next one starts unlocked.
    UnlockStrings();
    DataFixture::TearDown();
  }
  void Load() {
    const StringsOutcome o = OpenSessionStrings(false);
    ASSERT_TRUE(o.Ok()) << o.Message;
  }
  // Changes slot 7 in memory and returns the file expected after a save. The length byte sits at 6
  // + 81 * 7 = 573, the text from 574. The length goes from 7 to 6, and the letters behind
  // "edited" must stay as they were. Call it after a load, which would otherwise overwrite the
  // edit.
  std::string Edited() {
    Strings->Prompts[7].Assign("edited");
    std::string s = OldImage();
    s[6 + 81 * 7] = 6;
    s.replace(7 + 81 * 7, 6, "edited");
    return s;
  }
};

TEST_F(StoreTest, TheLockNamesItsHolderAndOutlivesARenameSave) {
  ASSERT_TRUE(LockStrings().Ok());
  // Run in a child process, because the holder itself may take the lock again without refusal. The
  // outcome is flattened to a string, which is what InChildProcess hands back.
  auto tryLock = [] {
    const StringsOutcome o = LockStrings();
    return std::string(o.Ok() ? "locked" : "refused") + "|" + std::to_string(o.Exit) + "|" + o.Message;
  };
  // Built in the parent, so getpid() gives the holder's pid and not that of the refused child.
  const std::string refused = "refused|" + std::to_string(ExitLocked) +
                              "|STRINGS.DAT is in use by another process (pid " + std::to_string(::getpid()) +
                              ", uid " + std::to_string(::geteuid()) + ").";
  EXPECT_EQ(InChildProcess(tryLock), refused);
  Load();
  // A save puts a new inode under the name, so a lock tied to the old data file would be lost
  // here. The second refusal shows that this one is not.
  const ino_t before = InodeOf("STRINGS.DAT");
  ASSERT_TRUE(SaveStrings());
  ASSERT_NE(InodeOf("STRINGS.DAT"), before) << "the save replaced the file";
  EXPECT_EQ(InChildProcess(tryLock), refused);
  // Taken again by its holder, it is still one lock.
  ASSERT_TRUE(LockStrings().Ok());
  EXPECT_EQ(InChildProcess(tryLock), refused);
}

// Two directories whose STRINGS.DAT links lead to one file: the second session is refused at the open.
TEST_F(StoreTest, TheLockReachesTheDirectoryTheLinksLeadTo) {
  for (const char* d : {"a", "b", "t"}) ASSERT_EQ(::mkdir(d, 0755), 0);
  ASSERT_EQ(::rename("STRINGS.DAT", "t/STRINGS.DAT"), 0);
  ASSERT_EQ(::symlink("../t/STRINGS.DAT", "a/STRINGS.DAT"), 0);
  ASSERT_EQ(::symlink("../t/STRINGS.DAT", "b/STRINGS.DAT"), 0);
  ASSERT_EQ(::chdir("a"), 0);
  ASSERT_TRUE(LockStrings().Ok());
  Load();
  const std::string r = InChildProcess([] {
    // Locking in b has to succeed, as b is a directory of its own. The refusal must come from the
    // open, which follows the link to t, held by the parent.
    if (::chdir("../b") != 0 || !LockStrings().Ok()) return std::string("b not locked");
    const StringsOutcome o = OpenSessionStrings(false);
    return std::string(o.Ok() ? "read" : "refused") + "|" + std::to_string(o.Exit) + "|" + o.Message;
  });
  EXPECT_EQ(r, "refused|" + std::to_string(ExitLocked) + "|STRINGS.DAT is in use by another process (pid " +
                   std::to_string(::getpid()) + ", uid " + std::to_string(::geteuid()) + ").");
  // The holder itself reads again as often as it likes.
  Load();
  ASSERT_EQ(::chdir(".."), 0);
}

TEST_F(StoreTest, AFileChangedOnDiskIsNotOverwritten) {
  const struct {
    const char* Name;
    std::function<void()> Change;
  } cases[] = {
      {"same size and time, other bytes",
       [] {
         // The times are read before the write and put back after it, and the write is in place,
         // so inode, size and modification time match the loaded file. Byte 100 is in slot 1,
         // whose length byte at 87 is 1: it lies behind the prompt's text, and the change must be
         // noticed even so.
         struct stat st;
         ::stat("STRINGS.DAT", &st);
         std::string other = OldImage();
         other[100] = '#';
         int fd = ::open("STRINGS.DAT", O_WRONLY);
         (void)!::pwrite(fd, other.data(), other.size(), 0);
         timespec times[2] = {st.st_atim, st.st_mtim};
         ::futimens(fd, times);
         ::close(fd);
       }},
      {"grown", [] { WriteFile("STRINGS.DAT", OldImage() + "x"); }},
      {"another file renamed over it",
       [] {
         // The bytes are the same as those loaded. What differs is the inode, and that has to
         // count as a change.
         WriteFile("other", OldImage());
         ::rename("other", "STRINGS.DAT");
       }},
      {"removed", [] { ::unlink("STRINGS.DAT"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("STRINGS.DAT", OldImage());
    Load();
    EXPECT_FALSE(StringsChangedOnDisk());
    const std::string edited = Edited();
    c.Change();
    // Taken between the change and the save, so that the refused save is held to leaving the same
    // bytes, or still no file in the "removed" case.
    const bool present = ::access("STRINGS.DAT", F_OK) == 0;
    const std::string there = present ? ReadFile("STRINGS.DAT") : "";
    EXPECT_TRUE(StringsChangedOnDisk());
    std::string message;
    EXPECT_EQ(SaveStringsRecord(false, message), SaveOutcome::Changed);
    EXPECT_EQ(message, "STRINGS.DAT changed on disk since it was loaded.");
    EXPECT_EQ(::access("STRINGS.DAT", F_OK) == 0, present);
    if (present) {
      EXPECT_EQ(ReadFile("STRINGS.DAT"), there);
    }
    // Saved anyway, it holds the edits, and is the file loaded from then on.
    EXPECT_EQ(SaveStringsRecord(true, message), SaveOutcome::Saved) << message;
    EXPECT_EQ(ReadFile("STRINGS.DAT"), edited);
    EXPECT_FALSE(StringsChangedOnDisk());
  }
}

TEST_F(StoreTest, LeftoversOfAKilledSaveAreRemovedAndItsBackOutLinkIgnored) {
  // The child exits at once and is reaped, which gives a pid that no longer belongs to a process;
  // unreaped, it would remain a zombie whose pid still exists. The parent's pid serves as a
  // running one.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string g = std::to_string(gone), alive = std::to_string(::getppid());
  WriteFile("STRINGS.DAT." + g + "-0.tmp", "half");
  WriteFile("STRINGS.BAK." + g + "-2.tmp", "half");
  WriteFile("STRINGS.DAT." + alive + "-1.tmp", "another's");
  WriteFile("STRINGS.DAT.notapid-1.tmp", "not ours");
  // A hard link, so STRINGS.DAT has two names for one inode and, with the next, three. The open
  // drops the one of the dead process.
  ASSERT_EQ(::link("STRINGS.DAT", ("STRINGS.DAT." + g + "-old").c_str()), 0);
  // A back-out link whose process still runs stays, and does not count as another user of the file.
  ASSERT_EQ(::link("STRINGS.DAT", ("STRINGS.DAT." + alive + "-old").c_str()), 0);
  Load();
  // A running pid, or a name with no pid in it, keeps a file from the sweep. STRINGS.LCK is not
  // listed, as this test takes no session lock.
  EXPECT_EQ(Listing(), "STRINGS.DAT STRINGS.DAT." + alive + "-1.tmp STRINGS.DAT." + alive +
                           "-old STRINGS.DAT.notapid-1.tmp");
  const ino_t before = InodeOf("STRINGS.DAT");
  const std::string edited = Edited();
  ASSERT_TRUE(SaveStrings());
  EXPECT_NE(InodeOf("STRINGS.DAT"), before) << "replaced by rename, not written in place";
  EXPECT_EQ(ReadFile("STRINGS.DAT"), edited);
  // This link still leads to the old inode, so it would show the edits if the save had written in
  // place.
  EXPECT_EQ(ReadFile("STRINGS.DAT." + alive + "-old"), OldImage());
}

// Under the session lock the leftovers are swept at the first open; a lock taken again
// sweeps again.
TEST_F(StoreTest, LeftoversAreSweptOnceUnderTheSessionLock) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string leftover = "STRINGS.DAT." + std::to_string(gone) + "-0.tmp";
  const std::string backupLeftover = "STRINGS.BAK." + std::to_string(gone) + "-1.tmp";
  ASSERT_TRUE(LockStrings().Ok());
  WriteFile(leftover, "half");
  Load();
  EXPECT_EQ(Listing(), "STRINGS.DAT STRINGS.LCK");
  WriteFile(leftover, "half");
  // The backup's leftover appears here for the first time, so the last listing shows that the
  // renewed sweep takes both kinds.
  WriteFile(backupLeftover, "half");
  Load();
  EXPECT_EQ(Listing(), "STRINGS.BAK." + std::to_string(gone) + "-1.tmp STRINGS.DAT STRINGS.DAT." +
                           std::to_string(gone) + "-0.tmp STRINGS.LCK")
      << "swept once under the lock";
  ASSERT_TRUE(LockStrings().Ok());
  Load();
  EXPECT_EQ(Listing(), "STRINGS.DAT STRINGS.LCK");
}

TEST_F(StoreTest, TheBackupIsTheFileAsFirstLoaded) {
  Load();
  Edited();
  ASSERT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.BAK"), OldImage());
  // The file on disk now holds "edited", so a backup made afresh by this save would differ from
  // OldImage().
  Strings->Prompts[8].Assign("again");
  ASSERT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.BAK"), OldImage()) << "a later save of the session keeps the first backup";
  EXPECT_EQ(Listing(), "STRINGS.BAK STRINGS.DAT");
}

TEST_F(StoreTest, LinksOfAnotherUserAreRefusedAtTheOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of uid 65534";
  ASSERT_EQ(::mkdir("d", 0755), 0);
  ASSERT_EQ(::rename("STRINGS.DAT", "d/real.dat"), 0);
  const struct {
    const char* Name;
    uid_t FirstOwner, SecondOwner;  // STRINGS.DAT -> d/hop -> real.dat
    bool Opens;
    const char* Message;
  } cases[] = {
      {"own links", 0, 0, true, ""},
      {"another user's first link", NobodyId, 0, false, "Link STRINGS.DAT belongs to uid 65534: not followed."},
      {"another user's second link", 0, NobodyId, false, "Link d/hop belongs to uid 65534: not followed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ::unlink("STRINGS.DAT");
    ::unlink("d/hop");
    ASSERT_EQ(::symlink("d/hop", "STRINGS.DAT"), 0);
    ASSERT_EQ(::symlink("real.dat", "d/hop"), 0);
    // lchown changes the owner of the link itself, where chown would follow it to the file.
    ASSERT_EQ(::lchown("STRINGS.DAT", c.FirstOwner, c.FirstOwner), 0);
    ASSERT_EQ(::lchown("d/hop", c.SecondOwner, c.SecondOwner), 0);
    const StringsOutcome o = OpenSessionStrings(false);
    EXPECT_EQ(o.Ok(), c.Opens);
    EXPECT_EQ(o.Message, c.Message);
    EXPECT_EQ(o.Exit, c.Opens ? ExitOk : ExitUnsafeLink);
    if (c.Opens) {
      EXPECT_EQ(std::memcmp(Strings, OldImage().data(), 6486), 0);
    }
  }
}

// The editor's messages about STRINGS.DAT's way name each name quoted, so that a name with
// a newline or an escape sequence keeps the message to its lines.
TEST_F(StoreTest, TheWaysMessagesQuoteTheNames) {
  ::unlink("STRINGS.DAT");
  WriteFile("a\nb", "");
  ASSERT_EQ(::symlink("a\nb/STRINGS.DAT", "STRINGS.DAT"), 0);
  StringsOutcome o = OpenSessionStrings(false);
  EXPECT_EQ(o.Message,
            "File Error: STRINGS.DAT does not exist.  Please run configuration.\nSTRINGS.DAT: $'a\\nb': Not a directory");
  EXPECT_EQ(o.Where, "a\nb") << "the name itself, for the commands to quote";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a link of another user";
  ::unlink("STRINGS.DAT");
  ASSERT_EQ(::mkdir("t", 0755), 0);
  WriteFile("t/STRINGS.DAT", OldImage());
  // Here the other user's link is a directory in the middle of the way, while STRINGS.DAT itself
  // is the user's own, so ownership has to be checked on the directories passed too.
  ASSERT_EQ(::symlink("t", "l\x1b[2J"), 0);
  ASSERT_EQ(::lchown("l\x1b[2J", NobodyId, NobodyId), 0);
  ASSERT_EQ(::symlink("l\x1b[2J/STRINGS.DAT", "STRINGS.DAT"), 0);
  o = OpenSessionStrings(false);
  EXPECT_EQ(o.Exit, ExitUnsafeLink);
  EXPECT_EQ(o.Message, "Link $'l\\e[2J' belongs to uid 65534: not followed.");
}

}  // namespace

// The editor's start leaves the lock's note and the sweep for after its first frame: until
// FinishStartChores the lock file keeps the note of the holder before (who is gone, so it
// names nobody) and the leftovers stay; then the note is this process's and they are gone.
TEST_F(StoreTest, TheStartsNoteAndSweepWaitForFinishStartChores) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string leftover = "STRINGS.DAT." + std::to_string(gone) + "-0.tmp";
  const std::string staleNote = "pid " + std::to_string(gone) + " uid 0\n";
  ASSERT_TRUE(LockStrings().Ok());
  UnlockStrings();
  {  // the note of a holder that has gone, written over in place as a holder writes it
    const int fd = ::open("STRINGS.LCK", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, staleNote.data(), staleNote.size()), static_cast<ssize_t>(staleNote.size()));
    ::close(fd);
  }
  WriteFile(leftover, "half");
  DeferStartChores();
  ASSERT_TRUE(LockStrings().Ok());
  Load();
  EXPECT_EQ(ReadFile("STRINGS.LCK"), staleNote);
  EXPECT_EQ(Listing(), "STRINGS.DAT " + leftover + " STRINGS.LCK");
  // Another process meanwhile names the holder it finds, not the one of the old note.
  EXPECT_EQ(InChildProcess([] { return LockStrings().Message; }),
            "STRINGS.DAT is in use by another process (pid " + std::to_string(::getpid()) + ", uid " +
                std::to_string(::geteuid()) + ").");
  FinishStartChores();
  EXPECT_EQ(ReadFile("STRINGS.LCK"), "pid " + std::to_string(::getpid()) + " uid " + std::to_string(::geteuid()) + "\n");
  EXPECT_EQ(Listing(), "STRINGS.DAT STRINGS.LCK");
  // Later locks and opens write and sweep at once again.
  UnlockStrings();
  WriteFile(leftover, "half");
  ASSERT_TRUE(LockStrings().Ok());
  Load();
  EXPECT_EQ(Listing(), "STRINGS.DAT STRINGS.LCK");
}
