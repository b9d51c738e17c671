#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

#include <functional>
#include <memory>

#include "data/save_seam.h"
#include "data/strings_store.h"
#include "data/strings_file.h"
#include "tests/data/data_support.h"
#include "tests/support/strings_dat.h"

namespace {

// The old file: a record with leftovers behind every length, as an edited file has.
std::string OldImage() {
  std::string s = CurrentVersionBytes();
  for (int k = 0; k < 80; ++k) {
    s.push_back(static_cast<char>(k % 7));
    for (int i = 0; i < 80; ++i) s.push_back(static_cast<char>('A' + (k + i) % 26));
  }
  return s;
}

// Which call fails, and how.
enum class Fault { None, OpenTemp, FirstWrite, ShortWriteThenFull, ShortWriteThenOk, Fsync, Fchmod, Close, Rename,
                   SyncDir, NoLink, RenameBusy, RenameCrossDevice };

struct FaultState {
  Fault Which;
  int TempFd;   // the descriptor of the new file, once open
  int Writes;   // writes to it so far
};
FaultState F;

int FakeOpen(int dir, const char* path, int flags, mode_t mode) {
  // A new file: named (O_CREAT) or unnamed (O_TMPFILE).
  const bool made = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
  if (made && F.Which == Fault::OpenTemp) return errno = EMFILE, -1;
  int fd = RealSaveSysCalls().OpenAt(dir, path, flags, mode);
  if (made) F.TempFd = fd;
  return fd;
}
ssize_t FakeWrite(int fd, const void* buf, size_t n) {
  if (fd == F.TempFd) {
    ++F.Writes;
    if (F.Which == Fault::FirstWrite) return errno = ENOSPC, -1;
    if (F.Which == Fault::ShortWriteThenFull || F.Which == Fault::ShortWriteThenOk) {
      if (F.Writes == 1) return ::write(fd, buf, n / 2);
      if (F.Which == Fault::ShortWriteThenFull) return errno = ENOSPC, -1;
    }
  }
  return ::write(fd, buf, n);
}
int FakeFsync(int fd) { return F.Which == Fault::Fsync && fd == F.TempFd ? (errno = EIO, -1) : ::fsync(fd); }
int FakeFchmod(int fd, mode_t m) { return F.Which == Fault::Fchmod ? (errno = EPERM, -1) : ::fchmod(fd, m); }
int FakeClose(int fd) {
  int rc = ::close(fd);
  return F.Which == Fault::Close && fd == F.TempFd ? (errno = EIO, -1) : rc;
}
int FakeRename(int ad, const char* a, int bd, const char* b) {
  const bool temp = std::string(a).rfind("STRINGS.DAT.", 0) == 0;
  if (F.Which == Fault::Rename && temp) return errno = EACCES, -1;
  // What a bind-mounted file, or one on another file system, answers.
  if (F.Which == Fault::RenameBusy && temp) return errno = EBUSY, -1;
  if (F.Which == Fault::RenameCrossDevice && temp) return errno = EXDEV, -1;
  return ::renameat(ad, a, bd, b);
}
int FakeLink(int ad, const char* a, int bd, const char* b) {
  return F.Which == Fault::NoLink ? (errno = EPERM, -1) : ::linkat(ad, a, bd, b, 0);
}
int FakeSyncDir(int d) { return F.Which == Fault::SyncDir ? (errno = EIO, -1) : ::fsync(d); }

struct SaveTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    AllocStringsRecord();
    F = FaultState{Fault::None, -1, 0};
    SaveSys = RealSaveSysCalls();
    SaveSys.OpenAt = &FakeOpen;
    SaveSys.Write = &FakeWrite;
    SaveSys.Fsync = &FakeFsync;
    SaveSys.Fchmod = &FakeFchmod;
    SaveSys.Close = &FakeClose;
    SaveSys.RenameAt = &FakeRename;
    SaveSys.LinkAt = &FakeLink;
    SaveSys.SyncDir = &FakeSyncDir;
    WriteFile("STRINGS.DAT", OldImage());
    ASSERT_EQ(chmod("STRINGS.DAT", 0640), 0);
    Reload();
  }
  // A new session on the file as it is now.
  void Reload() { ASSERT_TRUE(OpenSessionStrings(true).Ok()); }
  void TearDown() override {
    SaveSys = RealSaveSysCalls();
    DataFixture::TearDown();
  }
  // The old image with slot 3 edited the way the item editor stores a text.
  std::string Edited() {
    Strings->Prompts[3].Assign("new text");
    std::string s = OldImage();
    s[6 + 81 * 3] = 8;
    s.replace(7 + 81 * 3, 8, "new text");
    return s;
  }
};

mode_t ModeOf(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(SaveTest, FaultsKeepTheOldFileAndLeaveNoTemporary) {
  const struct {
    const char* Name;
    Fault Which;
    bool Saves;
    bool InPlace = false;  // saved over the old file's own bytes
  } cases[] = {
      {"temporary cannot be created", Fault::OpenTemp, false},
      {"ENOSPC on the first write", Fault::FirstWrite, false},
      {"short write, then ENOSPC", Fault::ShortWriteThenFull, false},
      {"EIO from fsync", Fault::Fsync, false},
      {"fchmod refused", Fault::Fchmod, false},
      {"EIO from close", Fault::Close, false},
      {"EACCES from rename", Fault::Rename, false},
      {"directory fsync fails", Fault::SyncDir, false},
      {"short write, then the rest", Fault::ShortWriteThenOk, true},
      {"no second link for the rollback", Fault::NoLink, true},
      {"EBUSY from rename: written in place", Fault::RenameBusy, true, true},
      {"EXDEV from rename: written in place", Fault::RenameCrossDevice, true, true},
      {"no fault", Fault::None, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("STRINGS.DAT", OldImage());
    ::unlink("STRINGS.BAK");
    Reload();
    F = FaultState{c.Which, -1, 0};
    const std::string edited = Edited();
    const ino_t before = InodeOf("STRINGS.DAT");
    EXPECT_EQ(SaveStrings(), c.Saves);
    EXPECT_EQ(ReadFile("STRINGS.DAT"), c.Saves ? edited : OldImage());
    if (c.Saves) {
      EXPECT_EQ(InodeOf("STRINGS.DAT") == before, c.InPlace);
    }
    EXPECT_EQ(ModeOf("STRINGS.DAT"), 0640u);
    // The backup is made before the save, through calls of its own: the file as it was
    // read is in STRINGS.BAK whether the save went through or not.
    EXPECT_EQ(Listing(), "STRINGS.BAK STRINGS.DAT");
    EXPECT_EQ(ReadFile("STRINGS.BAK"), OldImage());
    EXPECT_EQ(ModeOf("STRINGS.BAK"), 0640u);
    // The edits are still in memory for another try.
    EXPECT_EQ(Strings->Prompts[3].Str(), "new text");
  }
}

TEST_F(SaveTest, SymbolicLinkStaysALinkToTheNewContent) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  ASSERT_EQ(rename("STRINGS.DAT", "real/strings.bin"), 0);
  ASSERT_EQ(symlink("real/strings.bin", "STRINGS.DAT"), 0);
  Reload();
  const std::string edited = Edited();
  ASSERT_TRUE(SaveStrings());
  EXPECT_TRUE(std::filesystem::is_symlink("STRINGS.DAT"));
  EXPECT_EQ(ReadFile("real/strings.bin"), edited);
  EXPECT_EQ(ModeOf("real/strings.bin"), 0640u);
  // The backup stands beside the link, where the sysop looks for it.
  EXPECT_EQ(Listing(), "STRINGS.BAK STRINGS.DAT real");
  EXPECT_EQ(ReadFile("STRINGS.BAK"), OldImage());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("real"), std::filesystem::directory_iterator()), 1);
}

TEST_F(SaveTest, OtherHardLinksAreKeptByWritingInPlace) {
  ASSERT_EQ(link("STRINGS.DAT", "copy.dat"), 0);
  struct stat before, after;
  ASSERT_EQ(stat("STRINGS.DAT", &before), 0);
  const std::string edited = Edited();
  ASSERT_TRUE(SaveStrings());
  ASSERT_EQ(stat("STRINGS.DAT", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(ReadFile("copy.dat"), edited);
  EXPECT_EQ(Listing(), "STRINGS.BAK STRINGS.DAT copy.dat");
}

TEST_F(SaveTest, InPlaceCutsALongerFileAndReportsFailures) {
  ASSERT_EQ(link("STRINGS.DAT", "copy.dat"), 0);
  WriteFile("STRINGS.DAT", OldImage() + "tail");
  Reload();
  const std::string edited = Edited();
  ASSERT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("copy.dat"), edited);
  SaveSys.Fsync = [](int) { return errno = EIO, -1; };
  EXPECT_FALSE(SaveStrings());
  SaveSys.Fsync = &FakeFsync;
  SaveSys.PWrite = [](int, const void*, size_t, off_t) -> ssize_t { return errno = ENOSPC, -1; };
  EXPECT_FALSE(SaveStrings());
}

TEST_F(SaveTest, KilledInTheMiddleOfTheWriteLeavesTheOldFile) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string old = OldImage();
  pid_t pid = fork();
  if (pid == 0) {
    static int readyFd;
    readyFd = ready[1];
    SaveSys.Write = [](int fd, const void* buf, size_t n) -> ssize_t {
      ssize_t done = ::write(fd, buf, n / 2);
      char c = 'w';
      (void)::write(readyFd, &c, 1);
      for (;;) pause();
      return done;
    };
    Edited();
    SaveStrings();
    _exit(0);
  }
  close(ready[1]);
  pollfd p{ready[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 30000), 1) << "the child never reached the write";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(ready[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile("STRINGS.DAT"), old);
  // The killed save's half-written temporary file goes at the next start.
  // The killed save's new file had no name yet (or, where unnamed files cannot be
  // made, goes at the next start).
  Reload();
  EXPECT_EQ(Listing(), "STRINGS.BAK STRINGS.DAT");
}

// Permission cases, run as an unprivileged user.
struct PermissionCase {
  const char* Name;
  mode_t DirMode;
  bool DirOwnedByNobody;
  mode_t FileMode;
  bool FileOwnedByNobody;
  bool Saves;
  bool NoBackup = false;  // STRINGS.BAK cannot be made: saved only when told to go on without it
};

TEST_F(SaveTest, PermissionsAsAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  SaveSys = RealSaveSysCalls();
  const PermissionCase cases[] = {
      {"read-only file", 0755, true, 0444, true, false},
      {"unwritable directory, writable file", 0755, false, 0644, true, true, true},
      {"unwritable directory, read-only file", 0755, false, 0444, true, false},
      {"file of another user, not writable", 0755, true, 0644, false, false},
      {"file of another user, writable by all", 0755, true, 0666, false, true},
      {"sticky directory, file of another user", 01777, false, 0666, false, true},
  };
  const std::string old = OldImage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string sub = Dir + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    std::string file = sub + "/STRINGS.DAT";
    WriteFile(file, old);
    ASSERT_EQ(chmod(file.c_str(), c.FileMode), 0);
    if (c.FileOwnedByNobody) {
      ASSERT_EQ(chown(file.c_str(), NobodyId, NobodyId), 0);
    }
    if (c.DirOwnedByNobody) {
      ASSERT_EQ(chown(sub.c_str(), NobodyId, NobodyId), 0);
    }
    ASSERT_EQ(chmod(sub.c_str(), c.DirMode), 0);
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
    std::string edited = Edited();
    std::string r = AsNobody([&] {
      if (chdir(sub.c_str()) != 0) return std::string("chdir");
      OpenSessionStrings(true);
      Strings->Prompts[3].Assign("new text");
      std::string message;
      SaveOutcome o = SaveStringsRecord(false, message);
      std::string told;
      if (o == SaveOutcome::NoBackup) {
        told = message + ", then ";
        o = SaveStringsRecord(false, message, true);
      }
      return told + (o == SaveOutcome::Saved ? "saved" : "refused");
    });
    EXPECT_EQ(r, std::string(c.NoBackup ? "Cannot write STRINGS.BAK: Permission denied, then " : "") +
                     (c.Saves ? "saved" : "refused"));
    EXPECT_EQ(ReadFile(file), c.Saves ? edited : old);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.FileMode);
    EXPECT_EQ(st.st_uid, c.FileOwnedByNobody ? NobodyId : 0u);
    // Beside it at most the backup, where the directory lets it be made.
    const std::string backup = sub + "/STRINGS.BAK";
    const bool backedUp = std::filesystem::exists(backup);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), std::filesystem::directory_iterator()),
              backedUp ? 2 : 1);
    if (backedUp) {
      EXPECT_TRUE(c.Saves);
      EXPECT_EQ(ReadFile(backup), old);
    }
  }
}

// A 32 KB tmpfs on the directory path, unmounted at the end: a disk that fills up at once.
struct SmallTmpfs {
  std::string Path;
  bool Mounted = false;
  std::string Error;
  explicit SmallTmpfs(std::string path) : Path(std::move(path)) {
    if (mount("tmpfs", Path.c_str(), "tmpfs", 0, "size=32k") != 0)
      Error = std::strerror(errno);
    else
      Mounted = true;
  }
  // Fills what is left of it with a file "filler" in the current directory.
  bool FillUp() const {
    int fd = open("filler", O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    char block[512] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
    return true;
  }
  ~SmallTmpfs() {
    if (Mounted) umount2(Path.c_str(), MNT_DETACH);
  }
};

TEST_F(SaveTest, FullFileSystem) {
  ASSERT_EQ(mkdir((Dir + "/small").c_str(), 0755), 0);
  SmallTmpfs small(Dir + "/small");
  if (!small.Mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (" << small.Error << "); needs root";
  SaveSys = RealSaveSysCalls();
  std::filesystem::current_path(small.Path);
  const std::string old = OldImage();
  WriteFile("STRINGS.DAT", old);
  ASSERT_EQ(ReadFile("STRINGS.DAT"), old);
  Reload();
  ASSERT_TRUE(small.FillUp());
  const std::string edited = Edited();
  EXPECT_FALSE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.DAT"), old);
  EXPECT_EQ(Listing(), "STRINGS.DAT filler");
  // Room again: the same save goes through.
  ASSERT_EQ(unlink("filler"), 0);
  EXPECT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.DAT"), edited);
  std::filesystem::current_path(Dir);
}

// In place (another hard link keeps the file from being replaced): a failure midway
// writes the old bytes back.
struct InPlaceFault {
  const char* Name;
  int (*Fallocate)(int, off_t, off_t);
  ssize_t (*PWrite)(int, const void*, size_t, off_t);
  int (*Fsync)(int);
};
int PWrites = 0;

TEST_F(SaveTest, InPlaceFailuresPutTheOldBytesBack) {
  const InPlaceFault cases[] = {
      {"no room to reserve", [](int, off_t, off_t) { return errno = ENOSPC, -1; }, nullptr, nullptr},
      {"half written, then no room", nullptr,
       [](int fd, const void* b, size_t n, off_t at) -> ssize_t {
         if (++PWrites == 1) return ::pwrite(fd, b, n / 2, at);
         if (PWrites == 2) return errno = ENOSPC, -1;
         return ::pwrite(fd, b, n, at);
       },
       nullptr},
      {"EIO from fsync", nullptr, nullptr, [](int) { return errno = EIO, -1; }},
  };
  ASSERT_EQ(::link("STRINGS.DAT", "copy.dat"), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("STRINGS.DAT", OldImage());
    Reload();
    PWrites = 0;
    SaveSys = RealSaveSysCalls();
    if (c.Fallocate) SaveSys.Fallocate = c.Fallocate;
    if (c.PWrite) SaveSys.PWrite = c.PWrite;
    if (c.Fsync) SaveSys.Fsync = c.Fsync;
    Edited();
    std::string message;
    EXPECT_EQ(SaveStringsRecord(false, message), SaveOutcome::Failed);
    EXPECT_EQ(message.rfind("Cannot write STRINGS.DAT: ", 0), 0u) << message;
    EXPECT_EQ(ReadFile("copy.dat"), OldImage());
    EXPECT_EQ(Listing(), "STRINGS.BAK STRINGS.DAT copy.dat");
  }
}

// A file-size limit below the record: the write fails (EFBIG) instead of ending the
// process, and the old file is whole, in place and by rename alike.
TEST_F(SaveTest, AFileSizeLimitIsAnErrorNotTheEnd) {
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "by rename");
    ::unlink("copy.dat");
    WriteFile("STRINGS.DAT", OldImage());
    if (inPlace) {
      ASSERT_EQ(::link("STRINGS.DAT", "copy.dat"), 0);
    }
    Reload();
    Edited();
    std::string r = InChildProcess([] {
      rlimit lim{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      std::string m, first;
      // The backup meets the limit first; told to go on without it, the save meets it too.
      if (SaveStringsRecord(false, m) == SaveOutcome::NoBackup) first = "no backup|" + m + "|";
      SaveOutcome o = SaveStringsRecord(false, m, true);
      struct sigaction now {};
      ::sigaction(SIGXFSZ, nullptr, &now);
      return first + (o == SaveOutcome::Failed ? "failed" : "other") + "|" + m +
             (now.sa_handler == SIG_DFL ? "" : "|disposition left changed");
    });
    EXPECT_EQ(r, "no backup|Cannot write STRINGS.BAK: File too large|failed|Cannot write STRINGS.DAT: File too large");
    EXPECT_EQ(ReadFile("STRINGS.DAT"), OldImage());
    EXPECT_EQ(Listing(), inPlace ? "STRINGS.DAT copy.dat" : "STRINGS.DAT");
  }
}

TEST_F(SaveTest, ABindMountedFileIsSavedInPlace) {
  WriteFile("outside", OldImage());
  if (::mount("outside", "STRINGS.DAT", nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount a file here (" << std::strerror(errno) << "); needs root";
  struct Unmount {
    ~Unmount() { ::umount2("STRINGS.DAT", MNT_DETACH); }
  } unmount;
  Reload();
  const std::string edited = Edited();
  EXPECT_TRUE(SaveStrings());
  EXPECT_EQ(ReadFile("outside"), edited);
}


// The disk full and the file short (another hard link keeps it in place): no room can be
// reserved, so not one old byte is touched.
TEST_F(SaveTest, FullFileSystemInPlace) {
  ASSERT_EQ(mkdir((Dir + "/small").c_str(), 0755), 0);
  SmallTmpfs small(Dir + "/small");
  if (!small.Mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (" << small.Error << "); needs root";
  SaveSys = RealSaveSysCalls();
  std::filesystem::current_path(small.Path);
  const std::string old = OldImage().substr(0, 100);
  WriteFile("STRINGS.DAT", old);
  ASSERT_EQ(link("STRINGS.DAT", "copy.dat"), 0);
  Reload();
  ASSERT_TRUE(small.FillUp());
  Edited();
  EXPECT_FALSE(SaveStrings());
  EXPECT_EQ(ReadFile("STRINGS.DAT"), old);
  EXPECT_EQ(Listing(), "STRINGS.DAT copy.dat filler");
  std::filesystem::current_path(Dir);
}

// Names of temporary files another user made in advance, for the pid of the process that
// will save (it is in ps): none of them stops the save, nor is used by it.
TEST_F(SaveTest, SquattedTemporaryNamesDoNotStopASave) {
  const struct {
    const char* Name;
    bool Unnamed;  // the file system makes unnamed files (else named ones with random parts)
  } cases[] = {{"unnamed new files", true}, {"named new files", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile("STRINGS.DAT", OldImage());
    ::unlink("STRINGS.BAK");
    const std::string edited = Edited();
    const std::string r = InChildProcess([&] {
      if (!c.Unnamed)
        SaveSys.OpenAt = [](int dir, const char* path, int flags, mode_t mode) {
          if ((flags & O_TMPFILE) == O_TMPFILE) return errno = EOPNOTSUPP, -1;
          return RealSaveSysCalls().OpenAt(dir, path, flags, mode);
        };
      const std::string pid = std::to_string(::getpid());
      for (int n = 0; n < 100; ++n)
        for (const char* base : {"STRINGS.DAT.", "STRINGS.BAK."}) WriteFile(base + pid + "-" + std::to_string(n) + ".tmp", "squat");
      WriteFile("STRINGS.DAT." + pid + "-old", "squat");
      if (!OpenSessionStrings(false).Ok()) return std::string("not read");
      Strings->Prompts[3].Assign("new text");
      std::string message;
      const SaveOutcome o = SaveStringsRecord(false, message);
      return o == SaveOutcome::Saved ? std::string("saved") : message;
    });
    EXPECT_EQ(r, "saved");
    EXPECT_EQ(ReadFile("STRINGS.DAT"), edited);
    EXPECT_EQ(ReadFile("STRINGS.BAK"), OldImage());
    // The squatted names are left as they were, and nothing else is left.
    int squats = 0, others = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      const std::string name = e.path().filename().string();
      if (name == "STRINGS.DAT" || name == "STRINGS.BAK") continue;
      if (ReadFile(name) == "squat") {
        ++squats;
        ::unlink(name.c_str());
      } else {
        ++others;
      }
    }
    EXPECT_EQ(squats, 201);
    EXPECT_EQ(others, 0);
  }
}

// The sweep at the start removes what a killed save of this program left, by the names it
// gives now, and never another user's file, whatever its name.
TEST_F(SaveTest, TheSweepRemovesOnlyThisUsersLeftovers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string g = std::to_string(gone);
  WriteFile("STRINGS.DAT." + g + "-0123456789abcdef.tmp", "half");
  WriteFile("STRINGS.DAT." + g + "-fedcba9876543210.old", "old");
  WriteFile("STRINGS.BAK." + g + "-00112233445566ff.tmp", "half");
  WriteFile("STRINGS.DAT." + g + "-1111111111111111.tmp", "another's");
  ASSERT_EQ(::chown(("STRINGS.DAT." + g + "-1111111111111111.tmp").c_str(), NobodyId, NobodyId), 0);
  WriteFile("STRINGS.DAT." + g + "-NOTHEX.tmp", "not of this program");
  Reload();
  EXPECT_EQ(Listing(), "STRINGS.DAT STRINGS.DAT." + g + "-1111111111111111.tmp STRINGS.DAT." + g + "-NOTHEX.tmp");
}

// STRINGS.BAK as a promise: it is the file as read with its owner, group and mode, or the
// save says that it could not be made and writes nothing until told to go on without it.
TEST_F(SaveTest, TheBackupIsMadeOrTheSaveSaysWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as other users and mount a small disk";
  SaveSys = RealSaveSysCalls();
  ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
  const unsigned User = 1000, Other = 1001;
  struct BackupCase {
    const char* Name;
    std::function<bool(const std::string& dir)> Prepare;  // false: cannot be set up here
    unsigned SavesAs;     // the user who saves
    std::string Want;     // the outcome, then the outcome told to go on without the backup
    std::string Backup;   // STRINGS.BAK afterwards: owner:group mode, or its text
  };
  auto ownedFile = [](const std::string& dir, unsigned uid, unsigned gid, mode_t mode) {
    WriteFile(dir + "/STRINGS.DAT", OldImage());
    return ::chown((dir + "/STRINGS.DAT").c_str(), uid, gid) == 0 && ::chmod((dir + "/STRINGS.DAT").c_str(), mode) == 0;
  };
  std::unique_ptr<SmallTmpfs> small;
  const BackupCase cases[] = {
      {"STRINGS.BAK an empty directory",
       [&](const std::string& d) { return ownedFile(d, 0, 0, 0644) && ::mkdir((d + "/STRINGS.BAK").c_str(), 0755) == 0; },
       0, "no backup: Cannot write STRINGS.BAK: Is a directory|saved", "a directory"},
      {"another user's STRINGS.BAK in a sticky directory",
       [&](const std::string& d) {
         WriteFile(d + "/STRINGS.BAK", "another user's text");
         return ::chmod(d.c_str(), 01777) == 0 && ownedFile(d, User, User, 0644) &&
                ::chown((d + "/STRINGS.BAK").c_str(), Other, Other) == 0;
       },
       User, "no backup: Cannot write STRINGS.BAK: Operation not permitted|saved", "another user's text"},
      {"a full disk, STRINGS.DAT hard-linked",
       [&](const std::string& d) {
         small = std::make_unique<SmallTmpfs>(d);
         if (!small->Mounted) return false;
         if (!ownedFile(d, 0, 0, 0644) || ::link((d + "/STRINGS.DAT").c_str(), (d + "/copy.dat").c_str()) != 0) return false;
         std::filesystem::current_path(d);
         const bool full = small->FillUp();
         std::filesystem::current_path(Dir);
         return full;
       },
       0, "no backup: Cannot write STRINGS.BAK: No space left on device|saved", "none"},
      {"root saves a file of 1000:1000 0640", [&](const std::string& d) { return ownedFile(d, User, User, 0640); }, 0,
       "saved", "1000:1000 0640"},
      {"a file of another user and group, writable by all",
       [&](const std::string& d) { return ::chmod(d.c_str(), 0777) == 0 && ownedFile(d, Other, Other, 0666); }, User,
       "saved", "1000:1000 0600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string dir = Dir + "/" + std::to_string(&c - cases);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    if (!c.Prepare(dir)) {
      small.reset();
      GTEST_SKIP() << "cannot be set up here (a small tmpfs needs root and mount rights)";
    }
    const std::string r = InChildProcess([&] {
      if (c.SavesAs != 0 && !BecomeUser(static_cast<int>(c.SavesAs))) return std::string("could not become the user");
      if (::chdir(dir.c_str()) != 0 || !OpenSessionStrings(false).Ok()) return std::string("not read");
      Strings->Prompts[3].Assign("new text");
      std::string message;
      SaveOutcome o = SaveStringsRecord(false, message);
      std::string told;
      if (o == SaveOutcome::NoBackup) {
        // Nothing was written yet.
        if (ReadFile("STRINGS.DAT") != OldImage()) return std::string("written before the backup was made");
        told = "no backup: " + message + "|";
        o = SaveStringsRecord(false, message, true);
      }
      return told + (o == SaveOutcome::Saved ? "saved" : message);
    });
    EXPECT_EQ(r, c.Want);
    EXPECT_EQ(ReadFile(dir + "/STRINGS.DAT"), Edited());
    struct stat st;
    std::string backup = "none";
    if (::lstat((dir + "/STRINGS.BAK").c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        backup = "a directory";
      } else if (ReadFile(dir + "/STRINGS.BAK") != OldImage()) {
        backup = ReadFile(dir + "/STRINGS.BAK");
      } else {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        backup = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + mode;
      }
    }
    EXPECT_EQ(backup, c.Backup);
    small.reset();
  }
}

}  // namespace
