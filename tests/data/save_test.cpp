#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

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

}  // namespace
