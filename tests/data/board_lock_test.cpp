// The board's write lock as other users meet it: a reader who takes every lock he can
// get does not block a save, a lock file planted by another user is passed over for a lock
// on STRINGS.DAT itself, the lock file is open only to those who may write STRINGS.DAT
// and this user's own is mended to fit, and where no lock file serves, a reader's read lock
// on STRINGS.DAT keeps writers out and is named, never passed over.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/board_lock.h"
#include "data/strings_store.h"
#include "base/halt.h"
#include "tests/data/data_support.h"
#include "tests/support/strings_dat.h"
#include "tests/support/table_case.h"

namespace {

constexpr unsigned OtherId = 1000;

// A regular file's bytes; "(none)" for anything else.
std::string ReadFileIfRegular(const char* name) {
  struct stat st;
  if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return "(none)";
  return ReadFile(name);
}

struct BoardLockTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    WriteFile("STRINGS.DAT", CurrentVersionBytes() + std::string(6480, 'x'));
  }
  void TearDown() override {
    // The session's lock goes with the test.
    UnlockStrings();
    DataFixture::TearDown();
  }
};

// A process of another user that holds locks while the test goes on: started with the
// locks taken (the list of those it got in Got), and ended by Stop.
struct LockHolder {
  pid_t Pid = -1;
  int Release = -1;  // closed by Stop: the holder then ends
  std::string Got;   // what it took, one name a line

  // Becomes uid and gid id, runs take (which answers what it got) and holds on.
  bool Start(unsigned id, const std::function<std::string()>& take) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return false;
    fflush(nullptr);
    Pid = ::fork();
    if (Pid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      std::string r;
      if (id != ::geteuid() && !BecomeUser(static_cast<int>(id)))
        r = "could not change user\n";
      else {
        // As a process started by that user is: its descriptors visible to him.
        ::prctl(PR_SET_DUMPABLE, 1);
        r = take();
      }
      r += "ready\n";
      (void)!::write(ready[1], r.data(), r.size());
      char c;
      while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    Release = release[1];
    char buf[4096];
    ssize_t n;
    // Up to "ready": the locks are taken.
    while (Got.find("ready\n") == std::string::npos && (n = ::read(ready[0], buf, sizeof buf)) > 0)
      Got.append(buf, static_cast<size_t>(n));
    ::close(ready[0]);
    return Got.find("ready\n") != std::string::npos;
  }
  void Stop() {
    if (Release >= 0) ::close(Release);
    Release = -1;
    if (Pid > 0) ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  ~LockHolder() { Stop(); }
};

// Every lock a process can take on name without writing it: an flock (exclusive or
// shared), an OFD read lock and a classic read lock, each on a descriptor of its own.
// Answers a line for each one it got.
std::string TakeEveryLock(const char* name, bool directory, bool exclusive) {
  std::string got;
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (directory ? O_DIRECTORY : 0);
  int fd = ::open(name, flags);
  if (fd < 0) return got;
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
    got += std::string(exclusive ? "flock exclusive " : "flock shared ") + name + "\n";
  if (!directory) {
    struct flock l {};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    int ofd = ::open(name, flags);
    if (ofd >= 0 && ::fcntl(ofd, F_OFD_SETLK, &l) == 0) got += std::string("OFD read lock ") + name + "\n";
    int posix = ::open(name, flags);
    if (posix >= 0 && ::fcntl(posix, F_SETLK, &l) == 0) got += std::string("read lock ") + name + "\n";
  }
  return got;
}

// A reader of the board (uid 65534, who may read the directory and the files) takes
// every lock he can get; the sysop still locks, reads and saves.
TEST_F(BoardLockTest, AReaderTakingEveryLockHeCanDoesNotBlockASave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod("STRINGS.DAT", 0644), 0);
  // A lock file there already, as an earlier session left it.
  ASSERT_TRUE(LockStrings().Ok());
  ASSERT_TRUE(OpenSessionStrings(false).Ok());
  Strings->Prompts[1].Assign("changed");
  ASSERT_TRUE(SaveStrings());
  UnlockStrings();
  const TableCase<std::function<std::string()>, std::string> cases[] = {
      {"the directory, exclusive", [] { return TakeEveryLock(".", true, true); }, "flock exclusive .\nready\n"},
      {"the directory, shared", [] { return TakeEveryLock(".", true, false); }, "flock shared .\nready\n"},
      {"STRINGS.DAT, exclusive", [] { return TakeEveryLock("STRINGS.DAT", false, true); },
       "flock exclusive STRINGS.DAT\nOFD read lock STRINGS.DAT\nread lock STRINGS.DAT\nready\n"},
      {"STRINGS.DAT, shared", [] { return TakeEveryLock("STRINGS.DAT", false, false); },
       "flock shared STRINGS.DAT\nOFD read lock STRINGS.DAT\nread lock STRINGS.DAT\nready\n"},
      {"STRINGS.BAK", [] { return TakeEveryLock("STRINGS.BAK", false, true); },
       "flock exclusive STRINGS.BAK\nOFD read lock STRINGS.BAK\nread lock STRINGS.BAK\nready\n"},
      {"all of them at once",
       [] {
         return TakeEveryLock(".", true, true) + TakeEveryLock("STRINGS.DAT", false, true) +
                TakeEveryLock("STRINGS.BAK", false, false) + TakeEveryLock("STRINGS.LCK", false, true);
       },
       "flock exclusive .\nflock exclusive STRINGS.DAT\nOFD read lock STRINGS.DAT\nread lock STRINGS.DAT\n"
       "flock shared STRINGS.BAK\nOFD read lock STRINGS.BAK\nread lock STRINGS.BAK\nready\n"},
      // The lock file is not even opened.
      {"the lock file", [] { return TakeEveryLock("STRINGS.LCK", false, true); }, "ready\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LockHolder reader;
    ASSERT_TRUE(reader.Start(NobodyId, c.Input));
    EXPECT_EQ(reader.Got, c.Want);
    const std::string r = InChildProcess([] {
      const StringsOutcome locked = LockStrings();
      if (!locked.Ok()) return "lock refused: " + locked.Message;
      const StringsOutcome read = OpenSessionStrings(false);
      if (!read.Ok()) return "read refused: " + read.Message;
      Strings->Prompts[0].Assign("saved");
      std::string message;
      return SaveStringsRecord(false, message) == SaveOutcome::Saved ? std::string("saved") : message;
    });
    EXPECT_EQ(r, "saved");
  }
}

// A lock file that may not be trusted is never used nor written, and never keeps the
// sysop out: the lock goes on STRINGS.DAT itself, which still keeps a second writer out.
// This user's own lock file open to too many is mended instead.
TEST_F(BoardLockTest, AnUntrustedLockFileIsPassedOverForTheFileItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant files as another user";
  ASSERT_EQ(::chmod(Dir.c_str(), 01777), 0);
  ASSERT_EQ(::chmod("STRINGS.DAT", 0644), 0);
  const auto plantAsNobody = [](const std::function<void()>& plant) {
    AsNobody([&] {
      plant();
      return std::string();
    });
  };
  const struct {
    const char* Name;
    std::function<void()> Plant;
    mode_t Mended;  // the mode the lock file is given; 0: left as planted
  } cases[] = {
      {"another user's, open to him alone", [&] { plantAsNobody([] { WriteFile("STRINGS.LCK", "x"); }); }, 0},
      {"another user's link", [&] { plantAsNobody([] { (void)!::symlink("STRINGS.DAT", "STRINGS.LCK"); }); }, 0},
      {"another user's FIFO", [&] { plantAsNobody([] { (void)!::mkfifo("STRINGS.LCK", 0666); }); }, 0},
      {"another user's directory", [&] { plantAsNobody([] { (void)!::mkdir("STRINGS.LCK", 0777); }); }, 0},
      {"the owner's, but open to all", [] { WriteFile("STRINGS.LCK", "x"), ::chmod("STRINGS.LCK", 0666); }, 0600},
      {"the owner's, readable by its group", [] { WriteFile("STRINGS.LCK", "x"), ::chmod("STRINGS.LCK", 0640); },
       0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ::unlink("STRINGS.LCK");
    ::rmdir("STRINGS.LCK");
    c.Plant();
    struct stat before {};
    ASSERT_EQ(::lstat("STRINGS.LCK", &before), 0);
    const std::string planted = ReadFileIfRegular("STRINGS.LCK");
    const StringsOutcome o = LockStrings();
    EXPECT_TRUE(o.Ok()) << o.Message;
    struct stat after {};
    ASSERT_EQ(::lstat("STRINGS.LCK", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.Mended ? c.Mended : before.st_mode & 07777);
    if (!c.Mended) {
      EXPECT_EQ(ReadFileIfRegular("STRINGS.LCK"), planted) << "never written";
      const std::string second = InChildProcess([] {
        const StringsOutcome o = LockStrings();
        return o.Ok() ? std::string("locked") : o.Message;
      });
      EXPECT_EQ(second, "STRINGS.DAT is in use by another process (pid " + std::to_string(::getpid()) + ", uid 0).");
    }
    UnlockStrings();
  }
  // A reader's read lock on the file itself then keeps writers out, and is named with the way out.
  ::unlink("STRINGS.LCK");
  plantAsNobody([] { WriteFile("STRINGS.LCK", ""); });
  LockHolder reader;
  ASSERT_TRUE(reader.Start(OtherId, [] { return TakeEveryLock("STRINGS.DAT", false, false); }));
  const StringsOutcome o = LockStrings();
  EXPECT_EQ(o.Exit, ExitLocked);
  EXPECT_EQ(o.Message, "STRINGS.DAT is locked by a reader (pid " + std::to_string(reader.Pid) +
                           ", uid 1000): Lock file STRINGS.LCK belongs to uid 65534, mode 0644: not used; remove it "
                           "(its owner, the directory's owner or root) to end this.");
  ::unlink("STRINGS.LCK");
}

// The lock file gets STRINGS.DAT's owner and group, and read and write for the classes
// that may write STRINGS.DAT, nothing for the others.
TEST_F(BoardLockTest, TheLockFileIsOpenOnlyToTheWritersOfTheBoard) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const TableCase<mode_t, mode_t> cases[] = {
      {"owner writes", 0644, 0600},
      {"owner and group write", 0664, 0660},
      {"everyone writes", 0666, 0666},
      {"group writes, owner may not", 0464, 0660},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    ::unlink("STRINGS.LCK");
    ASSERT_EQ(::chown("STRINGS.DAT", OtherId, OtherId), 0);
    ASSERT_EQ(::chmod("STRINGS.DAT", c.Input), 0);
    ASSERT_TRUE(LockStrings().Ok());
    struct stat st;
    ASSERT_EQ(::lstat("STRINGS.LCK", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Want);
    EXPECT_EQ(st.st_uid, OtherId);
    EXPECT_EQ(st.st_gid, OtherId);
    // The holder's note.
    EXPECT_EQ(ReadFile("STRINGS.LCK"), "pid " + std::to_string(::getpid()) + " uid 0\n");
  }
}

// Where the directory takes no new file, the lock is on STRINGS.DAT itself: a second
// session is refused, and no lock file is made.
TEST_F(BoardLockTest, WithoutRoomForALockFileTheFileItselfIsLocked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(::chown("STRINGS.DAT", NobodyId, NobodyId), 0);
  LockHolder first;
  ASSERT_TRUE(first.Start(NobodyId, [] {
    const StringsOutcome o = LockStrings();
    return o.Ok() ? std::string("locked\n") : o.Message + "\n";
  }));
  EXPECT_EQ(first.Got, "locked\nready\n");
  EXPECT_NE(::access("STRINGS.LCK", F_OK), 0) << "no lock file where the directory takes none";
  const std::string second = AsNobody([] {
    const StringsOutcome o = LockStrings();
    return o.Ok() ? std::string("locked") : o.Message;
  });
  EXPECT_EQ(second, "STRINGS.DAT is in use by another process (pid " + std::to_string(first.Pid) + ", uid 65534).");
  // And one who may make the lock file (root) still sees the first.
  const std::string third = InChildProcess([] {
    const StringsOutcome o = LockStrings();
    return o.Ok() ? std::string("locked") : o.Message;
  });
  EXPECT_EQ(third, "STRINGS.DAT is in use by another process (pid " + std::to_string(first.Pid) + ", uid 65534).");
  first.Stop();
  EXPECT_EQ(AsNobody([] { return LockStrings().Ok() ? std::string("locked") : std::string("refused"); }), "locked");
}

// A killed holder leaves the lock file, and no lock: the next session takes it.
TEST_F(BoardLockTest, AKilledHolderLeavesNoStaleLock) {
  LockHolder first;
  ASSERT_TRUE(first.Start(::geteuid(), [] { return LockStrings().Ok() ? std::string("locked\n") : std::string(); }));
  ASSERT_EQ(first.Got, "locked\nready\n");
  EXPECT_FALSE(LockStrings().Ok());
  ::kill(first.Pid, SIGKILL);
  first.Stop();
  EXPECT_EQ(::access("STRINGS.LCK", F_OK), 0);
  EXPECT_TRUE(LockStrings().Ok());
}

}  // namespace

namespace {

// STRINGS.DAT a link out of a directory that takes no new file (so no lock can be had
// there): the directory the link leads to is locked all the same, and a second session
// through the link is refused at the open.
TEST_F(BoardLockTest, ALinkOutOfADirectoryWithoutRoomLocksWhereItLeads) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  for (const char* d : {"board", "t"}) ASSERT_EQ(::mkdir(d, 0755), 0);
  ASSERT_EQ(::rename("STRINGS.DAT", "t/STRINGS.DAT"), 0);
  ASSERT_EQ(::chown("t", NobodyId, NobodyId), 0);
  ASSERT_EQ(::chown("t/STRINGS.DAT", NobodyId, NobodyId), 0);
  ASSERT_EQ(::symlink("../t/STRINGS.DAT", "board/STRINGS.DAT"), 0);
  ASSERT_EQ(::chdir("board"), 0);
  // Opened as an editor opens it: the lock, then the read.
  auto open = [] {
    const StringsOutcome locked = LockStrings();
    if (!locked.Ok()) return "lock refused: " + locked.Message + "\n";
    const StringsOutcome read = OpenSessionStrings(false);
    return read.Ok() ? std::string("read\n") : "read refused: " + read.Message + "\n";
  };
  LockHolder first;
  ASSERT_TRUE(first.Start(NobodyId, open));
  EXPECT_EQ(first.Got, "read\nready\n");
  EXPECT_EQ(AsNobody([&] { return open(); }), "read refused: STRINGS.DAT is in use by another process (pid " +
                                                  std::to_string(first.Pid) + ", uid 65534).\n");
  first.Stop();
  EXPECT_EQ(AsNobody([&] { return open(); }), "read\n");
  ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace

namespace {

// Where the lock is on STRINGS.DAT itself, a reader may open that file and lock it for
// reading: he then keeps the sysop out (never does the sysop save unlocked), and the
// refusal names him and the change that ends it; once he is gone the sysop saves.
TEST_F(BoardLockTest, AReaderOnTheFileItselfIsNamedNeverPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(::chown("STRINGS.DAT", NobodyId, NobodyId), 0);
  ASSERT_EQ(::chmod("STRINGS.DAT", 0644), 0);
  const auto save = [] {
    const StringsOutcome locked = LockStrings();
    if (!locked.Ok()) return "lock refused: " + locked.Message;
    if (!OpenSessionStrings(false).Ok()) return std::string("not read");
    Strings->Prompts[0].Assign("saved");
    std::string message;
    // The directory takes no STRINGS.BAK either.
    return SaveStringsRecord(false, message, true) == SaveOutcome::Saved ? std::string("saved") : message;
  };
  {
    LockHolder reader;
    ASSERT_TRUE(reader.Start(OtherId, [] { return TakeEveryLock("STRINGS.DAT", false, true); }));
    EXPECT_EQ(reader.Got, "flock exclusive STRINGS.DAT\nOFD read lock STRINGS.DAT\nread lock STRINGS.DAT\nready\n");
    EXPECT_EQ(AsNobody(save), "lock refused: STRINGS.DAT is locked by a reader (pid " + std::to_string(reader.Pid) +
                                  ", uid 1000): no lock file can be made here (Permission denied); let the board's "
                                  "writers create STRINGS.LCK in its directory to end this.");
  }
  EXPECT_EQ(AsNobody(save), "saved");
  EXPECT_NE(::access("STRINGS.LCK", F_OK), 0) << "the lock was on the file itself";
  EXPECT_EQ(ReadFile("STRINGS.DAT").substr(6, 6), "\x05saved");
}

}  // namespace

namespace {

// A trusted lock file of another writer that this one may not open (made with a mode from
// before it was mended): this writer locks STRINGS.DAT itself, and the two still exclude
// each other, whichever comes first.
TEST_F(BoardLockTest, ALockFileThisWriterMayNotOpenStillExcludes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  // Every user may write STRINGS.DAT, so every user is a writer and the lock file is trusted.
  ASSERT_EQ(::chmod("STRINGS.DAT", 0666), 0);
  WriteFile("STRINGS.LCK", "");
  ASSERT_EQ(::chown("STRINGS.LCK", OtherId, OtherId), 0);
  ASSERT_EQ(::chmod("STRINGS.LCK", 0600), 0);
  const auto lock = [] {
    const StringsOutcome o = LockStrings();
    return o.Ok() ? std::string("locked") : o.Message;
  };
  {
    // Root opens it as it is (not his, so not mended) and holds it.
    LockHolder root;
    ASSERT_TRUE(root.Start(::geteuid(), [&] { return lock() + "\n"; }));
    EXPECT_EQ(root.Got, "locked\nready\n");
    // Another user's open-file-description lock shows no pid to him.
    EXPECT_EQ(AsNobody(lock), "STRINGS.DAT is in use by another process.");
  }
  {
    LockHolder nobody;
    ASSERT_TRUE(nobody.Start(NobodyId, [&] { return lock() + "\n"; }));
    EXPECT_EQ(nobody.Got, "locked\nready\n");
    // The lock file's owner mends it and takes it, and still finds STRINGS.DAT held.
    LockHolder owner;
    ASSERT_TRUE(owner.Start(OtherId, [&] { return lock() + "\n"; }));
    EXPECT_EQ(owner.Got, "STRINGS.DAT is in use by another process.\nready\n");
  }
}

}  // namespace

namespace {

// This user's own lock file whose group or mode no longer fits STRINGS.DAT (after a chgrp
// or chmod of it) is mended: STRINGS.DAT's group, the bits of its writers.
TEST_F(BoardLockTest, ThisUsersOwnLockFileIsMendedToFitTheBoard) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to a group";
  const struct {
    const char* Name;
    gid_t LockGroup;
    mode_t LockMode;
    mode_t DatMode;
    mode_t Want;
  } cases[] = {
      {"STRINGS.DAT given to another group", 0, 0660, 0664, 0660},
      {"STRINGS.DAT no longer written by its group", OtherId, 0660, 0644, 0600},
      {"STRINGS.DAT now written by others", OtherId, 0600, 0666, 0666},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("STRINGS.LCK", "");
    ASSERT_EQ(::chown("STRINGS.LCK", 0, c.LockGroup), 0);
    ASSERT_EQ(::chmod("STRINGS.LCK", c.LockMode), 0);
    ASSERT_EQ(::chown("STRINGS.DAT", 0, OtherId), 0);
    ASSERT_EQ(::chmod("STRINGS.DAT", c.DatMode), 0);
    ASSERT_TRUE(LockStrings().Ok());
    struct stat st;
    ASSERT_EQ(::stat("STRINGS.LCK", &st), 0);
    EXPECT_EQ(st.st_gid, OtherId);
    EXPECT_EQ(st.st_mode & 07777, c.Want);
    UnlockStrings();
  }
}

}  // namespace

namespace {

// A lock file made while there was no STRINGS.DAT gets the mode of the board's writers
// once the first save makes STRINGS.DAT: a board shared by a group from its first save on.
TEST_F(BoardLockTest, TheFirstSaveFitsTheLockFileToTheNewBoard) {
  ASSERT_EQ(::unlink("STRINGS.DAT"), 0);
  const mode_t old = ::umask(002);
  ASSERT_TRUE(LockStrings().Ok());
  struct stat st;
  ASSERT_EQ(::stat("STRINGS.LCK", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_TRUE(OpenSessionStrings(false).Ok());
  ASSERT_TRUE(SaveStrings());
  ::umask(old);
  ASSERT_EQ(::stat("STRINGS.LCK", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u) << "the group may write the new STRINGS.DAT";
}

}  // namespace

namespace {

// No STRINGS.DAT yet, in a directory others may write, and STRINGS.LCK planted by another
// user whom this one can neither use nor remove (the sticky bit): the board is still made,
// locked from before it has its name, and its lock keeps every other writer out.
TEST_F(BoardLockTest, APlantedLockFileNeverKeepsTheBoardFromBeingMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant files as other users";
  ASSERT_EQ(::unlink("STRINGS.DAT"), 0);
  ASSERT_EQ(::chmod(Dir.c_str(), 01777), 0);
  const struct {
    const char* Name;
    std::function<void()> Plant;
  } cases[] = {
      {"a file open to its owner alone", [] { WriteFile("STRINGS.LCK", ""), ::chmod("STRINGS.LCK", 0600); }},
      {"a file others may read", [] { WriteFile("STRINGS.LCK", ""), ::chmod("STRINGS.LCK", 0644); }},
      {"a symbolic link", [] { (void)!::symlink("STRINGS.DAT", "STRINGS.LCK"); }},
      {"a FIFO", [] { (void)!::mkfifo("STRINGS.LCK", 0600); }},
      {"a directory", [] { (void)!::mkdir("STRINGS.LCK", 0700); }},
  };
  // Made open to all (umask 0), so that the planter is a writer of it too.
  const auto session = [] {
    ::umask(0);
    StringsOutcome o = LockStrings();
    if (o.Ok()) o = OpenSessionStrings(false);
    return o.Ok() ? std::string(SaveStrings() ? "saved" : "not saved") : o.Message;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ::unlink("STRINGS.DAT");
    ::unlink("STRINGS.BAK");
    ::unlink("STRINGS.LCK");
    ::rmdir("STRINGS.LCK");
    {
      LockHolder planter;
      ASSERT_TRUE(planter.Start(OtherId, [&] {
        c.Plant();
        return std::string();
      }));
    }
    LockHolder sysop;
    ASSERT_TRUE(sysop.Start(NobodyId, [&] { return session() + "\n"; }));
    EXPECT_EQ(sysop.Got, "saved\nready\n");
    struct stat st {};
    ASSERT_EQ(::stat("STRINGS.DAT", &st), 0);
    EXPECT_EQ(st.st_uid, NobodyId);
    EXPECT_EQ(st.st_size, static_cast<off_t>(sizeof(StringsRecord)));
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    // The planter, a writer of it, is kept out while the sysop holds the board.
    LockHolder planter;
    ASSERT_TRUE(planter.Start(OtherId, [] {
      const StringsOutcome o = LockStrings();
      return (o.Ok() ? std::string("locked") : o.Message) + "\n";
    }));
    EXPECT_NE(planter.Got.find("in use by another process"), std::string::npos) << planter.Got;
  }
}

}  // namespace

namespace {

// A lock file made while there is no STRINGS.DAT is open to the directory's group where
// that may write the directory, never to others: one who opened it then would keep his
// descriptor, and with it the lock, once the first save shuts the lock file to him.
TEST_F(BoardLockTest, ALockFileMadeBeforeTheBoardIsShutToOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to try the lock file as another user";
  ASSERT_EQ(::unlink("STRINGS.DAT"), 0);
  const struct {
    const char* Name;
    mode_t DirMode;
    mode_t Want;
  } cases[] = {
      {"a plain directory", 0755, 0600},
      {"a directory of the board's group", 02775, 0660},
      {"a directory others may write (and its group: root's)", 01777, 0660},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ::unlink("STRINGS.LCK");
    ASSERT_EQ(::chmod(Dir.c_str(), c.DirMode), 0);
    ASSERT_TRUE(LockStrings().Ok());
    struct stat st;
    ASSERT_EQ(::stat("STRINGS.LCK", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Want);
    EXPECT_EQ(AsNobody([] { return std::to_string(::access("STRINGS.LCK", W_OK)); }), "-1");
    UnlockStrings();
  }
}

// The refusal names the process that holds the lock, not the one whose note is left in the
// lock file from before (a holder who wrote none, or one whose note was not replaced).
TEST_F(BoardLockTest, TheRefusalNamesTheHolderNotAStaleNote) {
  ASSERT_TRUE(LockStrings().Ok());
  UnlockStrings();
  // The note of a process long gone.
  LockHolder gone;
  ASSERT_TRUE(gone.Start(::geteuid(), [] { return std::string(); }));
  const pid_t dead = gone.Pid;
  gone.Stop();
  WriteFile("STRINGS.LCK", "pid " + std::to_string(dead) + " uid 4242\n");
  LockHolder holder;
  ASSERT_TRUE(holder.Start(::geteuid(), [] {
    const int fd = ::open("STRINGS.LCK", O_RDWR | O_CLOEXEC);
    return std::string(fd >= 0 && WriteLockWhole(fd) ? "locked\n" : "not locked\n");
  }));
  ASSERT_EQ(holder.Got, "locked\nready\n");
  const StringsOutcome o = LockStrings();
  EXPECT_EQ(o.Exit, ExitLocked);
  EXPECT_EQ(o.Message, "STRINGS.DAT is in use by another process (pid " + std::to_string(holder.Pid) + ", uid " +
                           std::to_string(::geteuid()) + ").");
}

}  // namespace

namespace {

// STRINGS.DAT a link to a file not made yet in a directory others may write, where another
// user planted the lock file: the lock there makes the file, and the session reads it as
// made, so its first save is no change on disk.
TEST_F(BoardLockTest, AFileMadeByTheLockWhereTheLinkLeadsIsTheOneRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant files as another user";
  ASSERT_EQ(::unlink("STRINGS.DAT"), 0);
  ASSERT_EQ(::mkdir("shared", 01777), 0);
  ASSERT_EQ(::chmod("shared", 01777), 0);
  ASSERT_EQ(::symlink("shared/STRINGS.DAT", "STRINGS.DAT"), 0);
  {
    LockHolder planter;
    ASSERT_TRUE(planter.Start(OtherId, [] {
      WriteFile("shared/STRINGS.LCK", "");
      ::chmod("shared/STRINGS.LCK", 0644);
      return std::string();
    }));
  }
  ASSERT_TRUE(LockStrings().Ok());
  const StringsOutcome read = OpenSessionStrings(false);
  ASSERT_TRUE(read.Ok()) << read.Message;
  EXPECT_FALSE(read.Missing);
  Strings->Prompts[0].Assign("saved");
  std::string message;
  EXPECT_EQ(SaveStringsRecord(false, message), SaveOutcome::Saved) << message;
  EXPECT_EQ(ReadFile("shared/STRINGS.DAT").substr(6, 6), std::string("\x05saved"));
}

}  // namespace
