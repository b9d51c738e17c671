// STRINGS.DAT for one session: the lock, the safe open through the one reader, the
// changed-on-disk check, and the save through the kept descriptors.
#include "data/strings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/save_seam.h"

namespace {

constexpr size_t RecordSize = sizeof(StringsRecord);

// What the session holds of STRINGS.DAT.
struct StoreState {
  int LockFd = -1;              // the current directory, flocked for the session
  int CwdFd = -1;               // the current directory at the open: STRINGS.DAT's name, the backup
  int DirFd = -1;               // the directory that holds the file the link chain ends in
  bool DirLocked = false;       // DirFd is flocked too (a directory other than the locked one)
  int FileFd = -1;              // that file, open for reading and writing; -1 when it did not exist
  std::string Name;             // the file's name in DirFd
  bool Open = false;            // the descriptors above are valid
  bool Existed = false;         // a file was read (false: the name did not exist)
  dev_t Dev = 0;                // the file read: its device,
  ino_t Ino = 0;                // its inode,
  off_t Size = 0;               // its size,
  timespec Mtime{};             // its modification time,
  mode_t Mode = 0;              // its permission bits (the backup gets them),
  uint8_t Bytes[RecordSize]{};  // its first bytes as read,
  size_t Got = 0;               // and how many of them there were
  bool BackupDone = false;      // STRINGS.BAK has been written since the read
  bool Swept = false;           // the leftovers of SweptName were removed from the locked
  std::string SweptName;        // directory under the session lock held now
};
StoreState Store;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void CloseStore() {
  CloseFd(Store.CwdFd);
  CloseFd(Store.DirFd);
  Store.DirLocked = false;
  CloseFd(Store.FileFd);
  Store.Open = false;
  Store.Existed = false;
  Store.Got = 0;
  Store.BackupDone = false;
}

// A refusal of the session's own: code and the message.
StringsOutcome Refused(int code, std::string message) {
  StringsOutcome outcome;
  outcome.Exit = code;
  outcome.Message = std::move(message);
  return outcome;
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

// For a name "<base>.<pid>-<n>.tmp" or "<base>.<pid>-old": the pid, else 0; old tells which.
pid_t LeftoverPid(const std::string& entry, const std::string& base, bool& old) {
  const std::string prefix = base.substr(0, 200) + ".";
  if (entry.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = entry.substr(prefix.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  for (size_t i = 0; i < dash; ++i)
    if (rest[i] < '0' || rest[i] > '9') return 0;
  std::string tail = rest.substr(dash + 1);
  old = tail == "old";
  if (!old) {
    if (tail.size() <= 4 || tail.compare(tail.size() - 4, 4, ".tmp") != 0) return 0;
    for (size_t i = 0; i + 4 < tail.size(); ++i)
      if (tail[i] < '0' || tail[i] > '9') return 0;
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
// this user whose process is gone.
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

// The pid of the process holding an flock on the file of st, from the kernel's list of locks; 0 if none is found.
long LockHolder(const struct stat& st) {
  int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (1u << 20)) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  for (size_t at = 0; at < text.size();) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (line.find("FLOCK") == std::string::npos || line.find("->") != std::string::npos) continue;
    size_t idAt = line.find(std::string(" ") + id + " ");
    if (idAt == std::string::npos) continue;
    std::string head = line.substr(0, idAt);
    head.erase(head.find_last_not_of(' ') + 1);
    std::string pid = head.substr(head.find_last_of(' ') + 1);
    if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) return std::stol(pid);
  }
  return 0;
}

std::string InUse(long pid) {
  return pid > 0 ? "STRINGS.DAT is in use by another process (pid " + std::to_string(pid) + ")."
                 : std::string("STRINGS.DAT is in use by another process.");
}

}  // namespace

StringsOutcome LockStrings() {
  CloseFd(Store.LockFd);
  Store.Swept = false;
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened cannot be locked either; the editor goes on
  // without the lock rather than refusing a sysop who may not read it.
  if (fd < 0) return {};
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      ::close(fd);
      return {};
    }
    struct stat st;
    long pid = ::fstat(fd, &st) == 0 ? LockHolder(st) : 0;
    ::close(fd);
    return Refused(ExitLocked, InUse(pid));
  }
  Store.LockFd = fd;
  return {};
}

namespace {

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
  // editors started in two directories that link to one file do not both edit it.
  struct stat locked, target;
  const bool underLock = Store.LockFd >= 0 && ::fstat(Store.LockFd, &locked) == 0 && ::fstat(Store.DirFd, &target) == 0;
  if (underLock && !SameFile(locked, target)) {
    int rc;
    while ((rc = ::flock(Store.DirFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0 && errno == EWOULDBLOCK) {
      long pid = LockHolder(target);
      CloseStore();
      return Refused(ExitLocked, InUse(pid));
    }
    Store.DirLocked = rc == 0;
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
    RemoveLeftovers(Store.DirFd, Store.Name);
    RemoveLeftovers(Store.CwdFd, StringsBackupName);
    Store.Swept = inLocked;
    Store.SweptName = Store.Name;
  }
  missing = end.Missing;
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

StringsOutcome OpenSessionStrings(bool create) {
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

// A temporary file of this process beside name in dir, "<name>.<pid>-<n>.tmp", new and
// made by this call; -1 with errno when none could be made.
int CreateTemp(int dir, const std::string& name, int flags, std::string& temp) {
  const std::string stem = Stem(name);
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = stem + std::to_string(n) + ".tmp";
    fd = SaveSys.OpenAt(dir, temp.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

enum class RenameResult { Saved, Failed, CannotRename };

// A complete new file beside the old one, renamed over it, all through the directory's
// descriptor. While the old file is replaced, a second link to it (the back-out link)
// is kept until the directory is on disk, so that a failed directory sync can put the
// old file back. newFd receives a descriptor of the new file.
RenameResult SaveByRename(const uint8_t* data, bool exists, const struct stat& old, int& newFd, int& err) {
  const int dir = Store.DirFd;
  std::string temp;
  int fd = CreateTemp(dir, Store.Name, O_RDWR, temp);
  if (fd < 0) {
    err = errno;
    return (err == EACCES || err == EPERM || err == EROFS) ? RenameResult::CannotRename : RenameResult::Failed;
  }
  int keep = -1;
  auto abandon = [&](bool closeFirst, RenameResult result) {
    err = errno;
    if (closeFirst) SaveSys.Close(fd);
    if (keep >= 0) ::close(keep);
    SaveSys.UnlinkAt(dir, temp.c_str());
    errno = err;
    return result;
  };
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
  keep = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (SaveSys.Close(fd) != 0) return abandon(false, RenameResult::Failed);

  std::string backout;
  if (exists) {
    backout = Stem(Store.Name) + "old";
    if (SaveSys.LinkAt(dir, Store.Name.c_str(), dir, backout.c_str()) != 0) backout.clear();
  }
  if (SaveSys.RenameAt(dir, temp.c_str(), dir, Store.Name.c_str()) != 0) {
    err = errno;
    if (keep >= 0) ::close(keep);
    SaveSys.UnlinkAt(dir, temp.c_str());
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

// STRINGS.BAK beside STRINGS.DAT: the file as it was read, replaced whole.
void WriteBackup() {
  std::string temp;
  int fd = CreateTemp(Store.CwdFd, StringsBackupName, O_WRONLY, temp);
  if (fd < 0) return;
  bool ok = WriteAll(fd, Store.Bytes, Store.Got) && SaveSys.Fsync(fd) == 0 && SaveSys.Fchmod(fd, Store.Mode) == 0;
  if (SaveSys.Close(fd) != 0) ok = false;
  if (ok && SaveSys.RenameAt(Store.CwdFd, temp.c_str(), Store.CwdFd, StringsBackupName) == 0) {
    SaveSys.SyncDir(Store.CwdFd);
    Store.BackupDone = true;
    return;
  }
  SaveSys.UnlinkAt(Store.CwdFd, temp.c_str());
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

SaveOutcome SaveStringsRecord(bool overChanges, std::string& message) {
  message.clear();
  if (!Strings || !Store.Open) {
    message = "STRINGS.DAT was not read, so it is not written.";
    return SaveOutcome::Failed;
  }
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
    message = "STRINGS.DAT changed on disk since it was loaded.";
    return SaveOutcome::Changed;
  }
  IgnoreFileSizeSignal noSignal;
  const auto* data = reinterpret_cast<const uint8_t*>(Strings);
  const bool exists = statErr == 0;
  if (!exists && statErr != ENOENT) {
    message = "STRINGS.DAT: " + SystemReason(statErr);
    return SaveOutcome::Failed;
  }
  // The file that was read, still under its name: the one kept descriptor may write it in place.
  struct stat mine {};
  const bool same = exists && Store.FileFd >= 0 && ::fstat(Store.FileFd, &mine) == 0 && mine.st_dev == old.st_dev &&
                    mine.st_ino == old.st_ino;
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    message = "STRINGS.DAT is not a regular file.";
    return SaveOutcome::Failed;
  }
  // A file this user may not write (now) is never replaced, though the descriptor
  // kept from the read could still write it.
  if (exists && S_ISREG(old.st_mode) &&
      ::faccessat(Store.DirFd, Store.Name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    message = "Cannot write STRINGS.DAT: " + SystemReason(errno);
    return SaveOutcome::Failed;
  }
  if (S_ISLNK(old.st_mode)) {
    // Saved anyway over a name that became a link: the link itself is replaced.
    old.st_uid = ::geteuid();
    old.st_gid = ::getegid();
    old.st_mode = Store.Mode ? Store.Mode : NewFileMode();
  }
  int err = 0;
  bool saved = false;
  bool inPlace = same && OtherLinks(old) > 1;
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
  if (!saved) {
    message = "Cannot write STRINGS.DAT: " + SystemReason(err ? err : EIO);
    return SaveOutcome::Failed;
  }
  if (!Store.BackupDone && Store.Existed && Store.Got > 0) WriteBackup();
  struct stat now;
  if (::fstat(Store.FileFd, &now) == 0) {
    // What was saved is now the file read; the backup keeps the file of the first read.
    RememberRead(now, data, RecordSize);
  }
  Store.BackupDone = true;
  return SaveOutcome::Saved;
}

bool SaveStrings() {
  std::string message;
  return SaveStringsRecord(false, message) == SaveOutcome::Saved;
}

