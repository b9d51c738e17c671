// STRINGS.DAT for one session: the lock, the safe open through the one reader, the
// changed-on-disk check, and the save through the kept descriptors.
#include "data/strings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/board_lock.h"
#include "data/safe_write.h"
#include "data/save_seam.h"

namespace {

constexpr size_t RecordSize = sizeof(StringsRecord);

// What the session holds of STRINGS.DAT.
struct StoreState {
  BoardLock Lock;               // the session's lock, taken in the current directory
  bool Locking = false;         // LockStrings was called: the session is to be locked
  dev_t TriedDev = 0;           // the directory LockStrings locked or tried to: its device
  ino_t TriedIno = 0;           // and inode (0, 0: none could be opened)
  int CwdFd = -1;               // the current directory at the open: STRINGS.DAT's name, the backup
  int DirFd = -1;               // the directory that holds the file the link chain ends in
  BoardLock DirLock;            // the lock in DirFd too, when that is another directory
  int FileFd = -1;              // that file, open for reading and writing; -1 when it did not exist
  bool FileLocked = false;      // FileFd holds the write lock on the file itself (moved to the new
                                // file of a save by rename)
  bool InPlace = false;         // saves write the file in place: its lock is on the file, or
                                // other names reach it (hard links, mounts of it)
  std::string Name;             // the file's name in DirFd
  bool Open = false;            // the descriptors above are valid
  bool Existed = false;         // a file was read (false: the name did not exist)
  dev_t Dev = 0;                // the file read: its device,
  ino_t Ino = 0;                // its inode,
  off_t Size = 0;               // its size,
  timespec Mtime{};             // its modification time,
  mode_t Mode = 0;              // its permission bits (the backup gets them),
  uid_t Uid = 0;                // its owner
  gid_t Gid = 0;                // and group (the backup gets them too where they may be given),
  uint8_t Bytes[RecordSize]{};  // its first bytes as read,
  size_t Got = 0;               // and how many of them there were
  bool BackupDone = false;      // STRINGS.BAK has been written since the read
  bool Swept = false;           // the leftovers of SweptName were removed from the locked
  std::string SweptName;        // directory under the session lock held now
  std::string Cause;            // why the last save was not made, in the system's words
  unsigned Session = 0;         // the number of OpenSessionStrings calls so far
  bool Deferring = false;       // DeferStartChores: the sweep below waits for FinishStartChores
  bool SweepDue = false;        // the leftovers of Name (DirFd) and of the backup (CwdFd) are yet to go
};
StoreState Store;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void CloseStore() {
  CloseFd(Store.CwdFd);
  CloseFd(Store.DirFd);
  ReleaseBoardLock(Store.DirLock);
  CloseFd(Store.FileFd);
  Store.FileLocked = false;
  Store.InPlace = false;
  Store.Open = false;
  Store.Existed = false;
  Store.Got = 0;
  Store.BackupDone = false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A directory descriptor that can be read and synced, or only walked through.
int OpenDirectory(int at, const char* name) {
  int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// The name stem of this process's temporary and back-out files beside a file.
std::string Stem(const std::string& name) { return name.substr(0, 200) + "." + std::to_string(::getpid()) + "-"; }

bool IsDigits(const std::string& s, const char* set) {
  return !s.empty() && s.find_first_not_of(set) == std::string::npos;
}

// For a name "<base>.<pid>-<random>.tmp" or "<base>.<pid>-<random>.old" (a back-out
// link; "<base>.<pid>-old" as older saves named it): the pid, else 0; old tells which.
pid_t LeftoverPid(const std::string& entry, const std::string& base, bool& old) {
  const std::string prefix = base.substr(0, 200) + ".";
  if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = entry.substr(prefix.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  if (!IsDigits(rest.substr(0, dash), "0123456789")) return 0;
  std::string tail = rest.substr(dash + 1);
  old = tail == "old";
  if (!old) {
    if (tail.size() <= 4) return 0;
    const std::string kind = tail.substr(tail.size() - 4);
    if (kind != ".tmp" && kind != ".old") return 0;
    if (!IsDigits(tail.substr(0, tail.size() - 4), "0123456789abcdef")) return 0;
    old = kind == ".old";
  }
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// Calls fn(name, pid, old) for each leftover of base in the directory.
template <typename Fn>
void ForEachLeftover(int dir, const std::string& base, Fn fn) {
  int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  while (dirent* e = ::readdir(d)) {
    bool old = false;
    pid_t pid = LeftoverPid(e->d_name, base, old);
    if (pid > 0) fn(std::string(e->d_name), pid, old);
  }
  ::closedir(d);
}

bool ProcessGone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporary and back-out files of saves killed midway: regular files of
// this user, named as this program names them, whose process is gone. Another user's
// file is never touched, whatever its name.
void RemoveLeftovers(int dir, const std::string& base) {
  ForEachLeftover(dir, base, [&](const std::string& name, pid_t pid, bool) {
    struct stat st;
    if (!ProcessGone(pid) || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(dir, name.c_str(), 0);
  });
}

// The links of a file that count: its own name's and those of other users of the
// file, not the back-out links this program made.
nlink_t OtherLinks(const struct stat& file) {
  nlink_t n = file.st_nlink;
  if (n <= 1) return n;
  ForEachLeftover(Store.DirFd, Store.Name, [&](const std::string& name, pid_t, bool old) {
    struct stat st;
    if (old && ::fstatat(Store.DirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == file.st_dev &&
        st.st_ino == file.st_ino && n > 1)
      --n;
  });
  return n;
}

void RememberRead(const struct stat& st, const uint8_t* bytes, size_t got) {
  Store.Existed = true;
  Store.Dev = st.st_dev;
  Store.Ino = st.st_ino;
  Store.Size = st.st_size;
  Store.Mtime = st.st_mtim;
  Store.Mode = st.st_mode & 07777;
  Store.Uid = st.st_uid;
  Store.Gid = st.st_gid;
  std::memcpy(Store.Bytes, bytes, got);
  Store.Got = got;
}

size_t ReadAt(int fd, uint8_t* into, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// Whether the name's state now (statErr: 0, or the errno of its stat) is no longer the file read.
bool ChangedSinceRead(int statErr, const struct stat& now) {
  if (statErr != 0) return statErr == ENOENT && Store.Existed;
  if (!Store.Existed) return true;
  if (now.st_dev != Store.Dev || now.st_ino != Store.Ino || now.st_size != Store.Size ||
      now.st_mtim.tv_sec != Store.Mtime.tv_sec || now.st_mtim.tv_nsec != Store.Mtime.tv_nsec)
    return true;
  if (Store.FileFd < 0 || !S_ISREG(now.st_mode)) return false;
  uint8_t bytes[RecordSize];
  size_t got = ReadAt(Store.FileFd, bytes, RecordSize);
  return got != Store.Got || std::memcmp(bytes, Store.Bytes, got) != 0;
}

// The stat of the kept name without following a link: 0, or the errno.
int StatName(struct stat& st) {
  return ::fstatat(Store.DirFd, Store.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Lets go of the lock on the file itself that the session's descriptor holds.
void DropFileLock() {
  if (!Store.FileLocked) return;
  struct flock l {};
  l.l_type = F_UNLCK;
  l.l_whence = SEEK_SET;
  ::fcntl(Store.FileFd, F_OFD_SETLK, &l);
  Store.FileLocked = false;
}

}  // namespace

StringsOutcome LockStrings() {
  DropFileLock();
  ReleaseBoardLock(Store.Lock);
  Store.Swept = false;
  Store.Locking = true;
  Store.TriedDev = 0;
  Store.TriedIno = 0;
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened cannot be locked either; the editor goes on
  // without the lock rather than refusing a sysop who may not read it.
  if (fd < 0) return {};
  struct stat st;
  if (::fstat(fd, &st) == 0) Store.TriedDev = st.st_dev, Store.TriedIno = st.st_ino;
  // A link of another user is refused before anything is made, the lock file included.
  StringsChainEnd end;
  StringsOutcome walk;
  if (WalkStringsChain(fd, end, walk))
    ::close(end.Dir);
  else if (walk.Exit == ExitUnsafeLink) {
    ::close(fd);
    return walk;
  }
  StringsOutcome outcome = TakeBoardLock(fd, StringsFileName, "", Store.Lock);
  ::close(fd);
  return outcome;
}

void UnlockStrings() {
  DropFileLock();
  ReleaseBoardLock(Store.Lock);
  ReleaseBoardLock(Store.DirLock);
  Store.Locking = false;
  Store.Swept = false;
}

namespace {

// A directory as messages show it: its path, as the kernel tells it.
std::string ShownDirectory(int dir) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(dir)).c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("?");
}

// Follows STRINGS.DAT's links from the current directory and keeps the place the chain
// ends in: the descriptors of the current directory and of the directory that holds the
// file, and the file's name there. missing: no file has that name.
StringsOutcome OpenChain(bool& missing) {
  CloseStore();
  missing = false;
  StringsOutcome outcome;
  Store.CwdFd = OpenDirectory(AT_FDCWD, ".");
  if (Store.CwdFd < 0) {
    RefuseUnreachable(outcome, ".", errno);
    return outcome;
  }
  StringsChainEnd end;
  if (!WalkStringsChain(Store.CwdFd, end, outcome)) {
    CloseStore();
    return outcome;
  }
  // The walk's descriptor may only lead the way; the kept one must sync and list too.
  Store.DirFd = OpenDirectory(end.Dir, ".");
  const int dirErr = errno;
  ::close(end.Dir);
  if (Store.DirFd < 0) {
    CloseStore();
    RefuseUnreachable(outcome, "", dirErr);
    return outcome;
  }
  // Under the session lock, the directory the links lead to is locked too, so that two
  // editors started in two directories that link to one file do not both edit it. So it
  // is where no lock could be had in the current directory (one that takes no new file,
  // with STRINGS.DAT a link out of it): the lock is then wherever the file is.
  struct stat locked {}, target;
  locked.st_dev = Store.TriedDev;
  locked.st_ino = Store.TriedIno;
  const bool underLock = Store.Lock.Fd >= 0 && ::fstat(Store.DirFd, &target) == 0;
  if (Store.Locking && ::fstat(Store.DirFd, &target) == 0 && !SameFile(locked, target)) {
    StringsOutcome taken = TakeBoardLock(Store.DirFd, end.Name, ShownDirectory(Store.DirFd), Store.DirLock);
    if (!taken.Ok()) {
      CloseStore();
      return taken;
    }
  }
  Store.Name = end.Name;
  Store.Open = true;
  // When the file and the backup are both in the locked directory, once under the
  // session lock is enough: while it is held no save of this program can leave new
  // leftovers there, and the open lock keeps the directory's identity its own.
  struct stat cwd;
  const bool inLocked = underLock && SameFile(target, locked) && ::fstat(Store.CwdFd, &cwd) == 0 &&
                        SameFile(cwd, locked);
  if (!(inLocked && Store.Swept && Store.SweptName == Store.Name)) {
    if (Store.Deferring) {
      Store.SweepDue = true;
    } else {
      RemoveLeftovers(Store.DirFd, Store.Name);
      RemoveLeftovers(Store.CwdFd, StringsBackupName);
    }
    Store.Swept = inLocked;
    Store.SweptName = Store.Name;
  }
  // The lock there may have made the file (where no lock file serves and it was not there yet).
  struct stat made;
  missing = end.Missing && ::fstatat(Store.DirFd, Store.Name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0;
  return outcome;
}

// Reads the file at the kept place into *Strings, kept open for reading and writing.
StringsOutcome ReadKept() {
  StringsOutcome outcome;
  // A read again through the same open starts over: another file, another backup.
  CloseFd(Store.FileFd);
  Store.BackupDone = false;
  const int fd = OpenStringsAt(Store.DirFd, Store.Name, true, outcome);
  if (fd < 0) {
    std::memset(Strings, 0, RecordSize);
    CloseStore();
    return outcome;
  }
  Store.FileFd = fd;
  if (Store.Locking) {
    // Where other names reach the file, each name's directory has a lock file of its own:
    // the file itself is locked too, and written in place. Elsewhere the file is left
    // unlocked, so that programs that read it under a read lock never wait on an editor.
    struct stat mine {}, held;
    ::fstat(fd, &mine);
    bool onFile = false;
    for (const BoardLock* l : {&Store.Lock, &Store.DirLock})
      if (l->OnFile && ::fstat(l->Fd, &held) == 0 && SameFile(held, mine)) onFile = true;
    const bool elsewhere = NamedElsewhere(fd);
    Store.InPlace = onFile || elsewhere;
    if (!onFile && elsewhere) {
      StringsOutcome taken = LockFileItself(
          fd, elsewhere,
          "STRINGS.DAT has names in other directories (hard links or mounts), so a reader's lock on it keeps "
          "writers out; give it one name to end this.",
          Store.FileLocked);
      if (!taken.Ok()) {
        CloseStore();
        return taken;
      }
    }
  }
  struct stat st;
  const size_t got = ReadStringsFrom(fd, *Strings, st, outcome);
  if (outcome.Exit == ExitNoStrings) {
    CloseStore();
    return outcome;
  }
  RememberRead(st, reinterpret_cast<const uint8_t*>(Strings), got);
  return outcome;
}

}  // namespace

unsigned StringsSessionNumber() { return Store.Session; }

void DeferStartChores() {
  Store.Deferring = true;
  DeferLockNotes(true);
}

void FinishStartChores() {
  Store.Deferring = false;
  DeferLockNotes(false);
  WriteDueLockNote(Store.Lock);
  WriteDueLockNote(Store.DirLock);
  if (Store.SweepDue && Store.Open) {
    RemoveLeftovers(Store.DirFd, Store.Name);
    RemoveLeftovers(Store.CwdFd, StringsBackupName);
  }
  Store.SweepDue = false;
}

StringsOutcome OpenSessionStrings(bool create) {
  ++Store.Session;
  AllocStringsRecord();
  std::memset(Strings, 0, RecordSize);
  bool missing = false;
  StringsOutcome opened = OpenChain(missing);
  if (!opened.Ok() || !missing) return opened.Ok() ? ReadKept() : opened;
  FillDefaultStrings(*Strings);
  if (!create) {
    opened.Missing = true;
    return opened;
  }
  // A file that could not be written shows up when it is read.
  SaveStrings();
  return ReadKept();
}

bool StringsChangedOnDisk() {
  if (!Store.Open) return false;
  struct stat now;
  const int err = StatName(now);
  return ChangedSinceRead(err, now);
}

namespace {

// Writes all of data at fd's position; the bytes that went out in done.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = SaveSys.Write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes all of data from offset 0; done counts the bytes that reached the file.
bool PWriteAll(int fd, const uint8_t* data, size_t size, size_t& done) {
  done = 0;
  while (done < size) {
    ssize_t n = SaveSys.PWrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new file of this process for name in dir that nobody else can have opened or
// named: an unnamed one (O_TMPFILE) where the file system makes them, given a name by
// NameTemp once it is complete; elsewhere "<name>.<pid>-<random>.tmp", made new by this
// call (O_EXCL) and tried again under another name when one is taken. temp: its name, ""
// while it has none; -1 with errno when none could be made.
int CreateTemp(const SaveSysCalls& sys, int dir, const std::string& name, std::string& temp) {
  temp.clear();
  // An unnamed file is named through /proc; without it, named files it is.
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  int fd = procFds ? sys.OpenAt(dir, ".", O_TMPFILE | O_RDWR, 0600) : (errno = EOPNOTSUPP, -1);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  for (int n = 0; n < 100; ++n) {
    temp = Stem(name) + RandomNamePart() + ".tmp";
    fd = sys.OpenAt(dir, temp.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) temp.clear();
  return fd;
}

// Gives an unnamed temporary of CreateTemp its name beside name in dir; 0, or -1 with errno.
int NameTemp(int fd, int dir, const std::string& name, std::string& temp) {
  if (!temp.empty()) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int n = 0; n < 100; ++n) {
    temp = Stem(name) + RandomNamePart() + ".tmp";
    if (::linkat(AT_FDCWD, self.c_str(), dir, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

// Removes a temporary of CreateTemp by its name, if it has one.
void DropTemp(const SaveSysCalls& sys, int dir, const std::string& temp) {
  if (!temp.empty()) sys.UnlinkAt(dir, temp.c_str());
}

enum class RenameResult { Saved, Failed, CannotRename };

// A complete new file beside the old one, renamed over it, all through the directory's
// descriptor. While the old file is replaced, a second link to it (the back-out link)
// is kept until the directory is on disk, so that a failed directory sync can put the
// old file back. newFd receives a descriptor of the new file.
RenameResult SaveByRename(const uint8_t* data, bool exists, const struct stat& old, int& newFd, int& err) {
  const int dir = Store.DirFd;
  std::string temp;
  int fd = CreateTemp(SaveSys, dir, Store.Name, temp);
  if (fd < 0) {
    err = errno;
    return (err == EACCES || err == EPERM || err == EROFS) ? RenameResult::CannotRename : RenameResult::Failed;
  }
  int keep = -1;
  auto abandon = [&](bool closeFirst, RenameResult result) {
    err = errno;
    if (closeFirst) SaveSys.Close(fd);
    if (keep >= 0) ::close(keep);
    DropTemp(SaveSys, dir, temp);
    errno = err;
    return result;
  };
  // The lock on the file itself goes with it to the new file, before that has a name.
  if (Store.FileLocked && !WriteLockWhole(fd)) return abandon(true, RenameResult::Failed);
  if (!WriteAll(fd, data, RecordSize)) return abandon(true, RenameResult::Failed);
  if (SaveSys.Fsync(fd) != 0) return abandon(true, RenameResult::Failed);
  if (exists) {
    // The new file must belong to the old file's owner and group; when it cannot,
    // the old file is overwritten in place instead.
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        SaveSys.Fchown(fd, old.st_uid, old.st_gid) != 0)
      return abandon(true, RenameResult::CannotRename);
  }
  if (SaveSys.Fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
    return abandon(true, RenameResult::Failed);
  if (NameTemp(fd, dir, Store.Name, temp) != 0) return abandon(true, RenameResult::Failed);
  keep = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (SaveSys.Close(fd) != 0) return abandon(false, RenameResult::Failed);

  std::string backout;
  if (exists) {
    // Under a name nobody can take first; without it the save goes on, only a failed
    // directory sync could not be undone.
    for (int n = 0; n < 100; ++n) {
      backout = Stem(Store.Name) + RandomNamePart() + ".old";
      if (SaveSys.LinkAt(dir, Store.Name.c_str(), dir, backout.c_str()) == 0) break;
      const bool taken = errno == EEXIST;
      backout.clear();
      if (!taken) break;
    }
  }
  if (SaveSys.RenameAt(dir, temp.c_str(), dir, Store.Name.c_str()) != 0) {
    err = errno;
    if (keep >= 0) ::close(keep);
    DropTemp(SaveSys, dir, temp);
    if (!backout.empty()) SaveSys.UnlinkAt(dir, backout.c_str());
    // A bind-mounted file or one on another file system cannot be replaced by a rename.
    return (err == EBUSY || err == EXDEV) ? RenameResult::CannotRename : RenameResult::Failed;
  }
  // A file system that cannot sync directories answers EINVAL; a directory that may be
  // walked but not read gives no descriptor to sync (EBADF). Nothing more can be done there.
  if (SaveSys.SyncDir(dir) != 0 && errno != EINVAL && errno != EBADF) {
    err = errno;
    if (keep >= 0) ::close(keep);
    if (!backout.empty())
      SaveSys.RenameAt(dir, backout.c_str(), dir, Store.Name.c_str());
    else if (!exists)
      SaveSys.UnlinkAt(dir, Store.Name.c_str());
    return RenameResult::Failed;
  }
  if (!backout.empty()) SaveSys.UnlinkAt(dir, backout.c_str());
  newFd = keep;
  return RenameResult::Saved;
}

// Where a rename cannot serve (other hard links, an unwritable directory, an owner the
// new file cannot be given, a bind-mounted file): the record over the old bytes. Room
// for the whole record is reserved first and the old bytes are kept, so that a write
// that still fails midway can be undone.
bool OverwriteInPlace(int fd, const uint8_t* data, int& err) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return err = errno, false;
  uint8_t old[RecordSize];
  const size_t oldLen = ReadAt(fd, old, RecordSize);
  if (SaveSys.Fallocate(fd, 0, static_cast<off_t>(RecordSize)) != 0) {
    err = errno;
    // An emulated reservation may have grown the file before it failed.
    struct stat now;
    if (::fstat(fd, &now) == 0 && now.st_size != st.st_size) SaveSys.Ftruncate(fd, st.st_size);
    return false;
  }
  size_t done = 0;
  bool ok = PWriteAll(fd, data, RecordSize, done);
  if (ok && st.st_size > static_cast<off_t>(RecordSize) && SaveSys.Ftruncate(fd, static_cast<off_t>(RecordSize)) != 0)
    ok = false;
  if (ok && SaveSys.Fsync(fd) != 0) ok = false;
  if (ok) return true;
  err = errno;
  // Only the bytes that were overwritten go back: under a file-size limit the rest
  // could not be written again.
  size_t back = 0;
  const size_t touched = std::min(done, oldLen);
  PWriteAll(fd, old, touched, back);
  if (st.st_size < static_cast<off_t>(RecordSize)) SaveSys.Ftruncate(fd, st.st_size);
  SaveSys.Fsync(fd);
  return false;
}

// STRINGS.BAK beside STRINGS.DAT: the file as it was read, replaced whole, with its
// owner, group and mode. Where the owner cannot be given, the backup is this user's;
// where the group cannot either, it is open to this user alone. 0, or why it could not
// be written (an errno). The backup goes through the real calls: the faults a test
// makes are meant for STRINGS.DAT.
int WriteBackup() {
  static const SaveSysCalls Real = RealSaveSysCalls();
  const int dir = Store.CwdFd;
  std::string temp;
  int fd = CreateTemp(Real, dir, StringsBackupName, temp);
  if (fd < 0) return errno;
  int err = 0;
  auto fail = [&](int e) {
    if (!err) err = e ? e : EIO;
  };
  size_t done = 0;
  while (!err && done < Store.Got) {
    ssize_t n = ::write(fd, Store.Bytes + done, Store.Got - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n == 0 ? ENOSPC : errno);
    else done += static_cast<size_t>(n);
  }
  mode_t mode = Store.Mode;
  struct stat mine;
  if (!err && ::fstat(fd, &mine) != 0) fail(errno);
  if (!err && (mine.st_uid != Store.Uid || mine.st_gid != Store.Gid) && ::fchown(fd, Store.Uid, Store.Gid) != 0) {
    if (mine.st_gid != Store.Gid && ::fchown(fd, static_cast<uid_t>(-1), Store.Gid) != 0) mode &= 07700;
  }
  if (!err && ::fchmod(fd, mode) != 0) fail(errno);
  if (!err && ::fsync(fd) != 0) fail(errno);
  if (!err && NameTemp(fd, dir, StringsBackupName, temp) != 0) fail(errno);
  if (::close(fd) != 0) fail(errno);
  if (!err && ::renameat(dir, temp.c_str(), dir, StringsBackupName) != 0) fail(errno);
  if (err) {
    DropTemp(Real, dir, temp);
    return err;
  }
  ::fsync(dir);
  Store.BackupDone = true;
  return 0;
}

// Sets SIGXFSZ to be ignored while it lives, so that a file-size limit is an error a
// write returns (EFBIG) instead of the end of the process.
struct IgnoreFileSizeSignal {
  struct sigaction Old {};
  IgnoreFileSizeSignal() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGXFSZ, &ign, &Old);
  }
  ~IgnoreFileSizeSignal() { ::sigaction(SIGXFSZ, &Old, nullptr); }
};

}  // namespace

SaveOutcome SaveStringsRecord(bool overChanges, std::string& message, bool withoutBackup) {
  message.clear();
  Store.Cause.clear();
  // A save that was not made: the message, and its cause as SaveCause tells it.
  auto notSaved = [&](SaveOutcome outcome, std::string text, std::string cause) {
    message = std::move(text);
    Store.Cause = std::move(cause);
    return outcome;
  };
  if (!Strings || !Store.Open)
    return notSaved(SaveOutcome::Failed, "STRINGS.DAT was not read, so it is not written.", "not read");
  {
    // The links are checked again; the save itself looks no path up.
    StringsChainEnd end;
    StringsOutcome walk;
    if (!WalkStringsChain(Store.CwdFd, end, walk)) {
      if (walk.Exit == ExitUnsafeLink) {
        message = walk.Message;
        return SaveOutcome::UnsafeLink;
      }
    } else {
      ::close(end.Dir);
    }
  }
  // One look at the name serves the changed-on-disk check and the save.
  struct stat old {};
  const int statErr = StatName(old);
  if (!overChanges && ChangedSinceRead(statErr, old)) {
    message = std::string(ChangedOnDiskText) + ".";
    return SaveOutcome::Changed;
  }
  IgnoreFileSizeSignal noSignal;
  const auto* data = reinterpret_cast<const uint8_t*>(Strings);
  const bool exists = statErr == 0;
  if (!exists && statErr != ENOENT)
    return notSaved(SaveOutcome::Failed, "STRINGS.DAT: " + SystemReason(statErr), SystemReason(statErr));
  // The file that was read, still under its name: the one kept descriptor may write it in place.
  struct stat mine {};
  const bool same = exists && Store.FileFd >= 0 && ::fstat(Store.FileFd, &mine) == 0 && mine.st_dev == old.st_dev &&
                    mine.st_ino == old.st_ino;
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
    return notSaved(SaveOutcome::Failed, "STRINGS.DAT is not a regular file.", "not a regular file");
  // A file this user may not write (now) is never replaced, though the descriptor
  // kept from the read could still write it.
  if (exists && S_ISREG(old.st_mode) &&
      ::faccessat(Store.DirFd, Store.Name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    const std::string reason = SystemReason(errno);
    return notSaved(SaveOutcome::Failed, "Cannot write STRINGS.DAT: " + reason, reason);
  }
  // The backup comes first: a save that cannot keep the old file says so before it writes.
  // A save that changes nothing keeps the backup of the last real change.
  const bool unchanged = Store.Existed && Store.Got == RecordSize && Store.Size == static_cast<off_t>(RecordSize) &&
                         std::memcmp(Store.Bytes, data, RecordSize) == 0;
  if (!withoutBackup && !unchanged && !Store.BackupDone && Store.Existed && Store.Got > 0) {
    if (const int backupErr = WriteBackup()) {
      const std::string reason = SystemReason(backupErr);
      return notSaved(SaveOutcome::NoBackup, std::string("Cannot write ") + StringsBackupName + ": " + reason, reason);
    }
  }
  if (S_ISLNK(old.st_mode)) {
    // Saved anyway over a name that became a link: the link itself is replaced.
    old.st_uid = ::geteuid();
    old.st_gid = ::getegid();
    old.st_mode = Store.Mode ? Store.Mode : NewFileMode();
  }
  int err = 0;
  bool saved = false;
  bool inPlace = same && (Store.InPlace || OtherLinks(old) > 1);
  if (!inPlace) {
    int newFd = -1;
    RenameResult r = SaveByRename(data, exists, old, newFd, err);
    if (r == RenameResult::Saved) {
      CloseFd(Store.FileFd);
      Store.FileFd = newFd;
      saved = true;
    } else if (r == RenameResult::CannotRename && same) {
      inPlace = true;
    }
  }
  if (inPlace) saved = OverwriteInPlace(Store.FileFd, data, err);
  if (!saved && inPlace) {
    // Put back as it was read, the file is still the one read: its new modification
    // time alone must not make the next save take it for a file changed on disk.
    struct stat now;
    uint8_t back[RecordSize];
    if (::fstat(Store.FileFd, &now) == 0 && now.st_size == Store.Size &&
        ReadAt(Store.FileFd, back, RecordSize) == Store.Got && std::memcmp(back, Store.Bytes, Store.Got) == 0)
      Store.Mtime = now.st_mtim;
  }
  if (!saved) {
    const std::string reason = SystemReason(err ? err : EIO);
    return notSaved(SaveOutcome::Failed, "Cannot write STRINGS.DAT: " + reason, reason);
  }
  struct stat now;
  if (::fstat(Store.FileFd, &now) == 0) {
    // What was saved is now the file read; the backup keeps the file of the first read.
    RememberRead(now, data, RecordSize);
    // A lock file made before there was a STRINGS.DAT now gets its writers' mode.
    if (!exists) FitBoardLock(Store.Lock, now);
  }
  if (!unchanged) Store.BackupDone = true;
  return SaveOutcome::Saved;
}

const std::string& SaveCause() { return Store.Cause; }

bool SaveStrings() {
  std::string message;
  return SaveStringsRecord(false, message) == SaveOutcome::Saved;
}

