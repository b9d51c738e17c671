// The board's write lock: the lock file's creation, the trust check, the holder's note.
#include "data/board_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/quote.h"

namespace {

// A write lock on the whole file.
bool LockWhole(int fd, int& err) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  int rc;
  while ((rc = ::fcntl(fd, F_OFD_SETLK, &l)) != 0 && errno == EINTR) {
  }
  err = rc == 0 ? 0 : errno;
  return rc == 0;
}

bool Busy(int err) { return err == EAGAIN || err == EACCES; }

// Whether another holds a write lock on any part of fd's file (a read lock is no bar to
// the probe: only a write lock conflicts with it).
bool HeldForWriting(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The pid of a process holding an OFD write lock on the file of st; 0 if none is found.
// The kernel's list of locks gives no pid for these locks: the processes' descriptors
// are looked through instead (those this user may see).
long HolderFromProc(const struct stat& st) {
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  DIR* procs = ::opendir("/proc");
  if (!procs) return 0;
  long found = 0;
  while (dirent* p = ::readdir(procs)) {
    const std::string pid = p->d_name;
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stol(pid) == ::getpid()) continue;
    DIR* fds = ::opendir(("/proc/" + pid + "/fdinfo").c_str());
    if (!fds) continue;
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      int fd = ::open(("/proc/" + pid + "/fdinfo/" + f->d_name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fd, buf, sizeof buf - 1);
      ::close(fd);
      if (n <= 0) continue;
      const std::string text(buf, static_cast<size_t>(n));
      for (size_t at = text.find("lock:"); at != std::string::npos; at = text.find("lock:", at + 5)) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        if (line.find("OFDLCK") != std::string::npos && line.find("WRITE") != std::string::npos &&
            line.find(id) != std::string::npos) {
          found = std::stol(pid);
          break;
        }
      }
      if (found) break;
    }
    ::closedir(fds);
    if (found) break;
  }
  ::closedir(procs);
  return found;
}

// The holder's note in a lock file: "pid N uid M".
bool ReadNote(int fd, long& pid, long& uid) {
  char buf[64]{};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return false;
  // A note left by a holder that is gone (the next one has the lock, its note not yet
  // written) names nobody.
  return std::sscanf(buf, "pid %ld uid %ld", &pid, &uid) == 2 && pid > 0 && uid >= 0 &&
         !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

void WriteNote(int fd) {
  // Written over the old note, then cut to its length: a file emptied first and written
  // again is flushed at close on some file systems, which costs the start-up.
  std::string note = "pid " + std::to_string(::getpid()) + " uid " + std::to_string(::geteuid()) + "\n";
  if (::pwrite(fd, note.data(), note.size(), 0) == static_cast<ssize_t>(note.size()))
    (void)::ftruncate(fd, static_cast<off_t>(note.size()));
}

StringsOutcome InUse(long pid, long uid) {
  StringsOutcome o;
  o.Exit = ExitLocked;
  if (pid <= 0) {
    o.Message = "STRINGS.DAT is in use by another process.";
    return o;
  }
  if (uid < 0) {
    struct stat st;
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0) uid = st.st_uid;
  }
  o.Message = "STRINGS.DAT is in use by another process (pid " + std::to_string(pid) +
              (uid >= 0 ? ", uid " + std::to_string(uid) : std::string()) + ").";
  return o;
}

// The permission bits a lock file may have: read and write for its owner, for its group
// when that is STRINGS.DAT's and may write it, for others when they may write it.
mode_t AllowedBits(const struct stat* dat, gid_t lockGroup) {
  mode_t allowed = 0600;
  if (dat && (dat->st_mode & S_IWGRP) && lockGroup == dat->st_gid) allowed |= 0060;
  if (dat && (dat->st_mode & S_IWOTH)) allowed |= 0006;
  return allowed;
}

bool Trusted(const struct stat& l, const struct stat* dat) {
  if (!S_ISREG(l.st_mode) || l.st_nlink != 1) return false;
  const bool owner = l.st_uid == ::geteuid() || l.st_uid == 0 || (dat && l.st_uid == dat->st_uid);
  return owner && (l.st_mode & 07777 & ~AllowedBits(dat, l.st_gid)) == 0;
}

// A new lock file: STRINGS.DAT's owner and group where they may be given, and only the
// bits of the classes that may write STRINGS.DAT.
void SetUp(int fd, const struct stat* dat) {
  if (dat && ::fchown(fd, dat->st_uid, dat->st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), dat->st_gid);
  struct stat st;
  if (::fstat(fd, &st) == 0) ::fchmod(fd, AllowedBits(dat, st.st_gid));
}

std::string Shown(const std::string& where) {
  return QuoteName(where.empty() ? std::string(StringsLockName)
                                 : (where == "/" ? "/" : where + "/") + StringsLockName);
}

StringsOutcome Untrusted(const std::string& where, const struct stat& l) {
  StringsOutcome o;
  o.Exit = ExitLocked;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(l.st_mode & 07777));
  o.Message = "Lock file " + Shown(where) + " belongs to uid " + std::to_string(l.st_uid) + ", mode " + mode +
              (S_ISREG(l.st_mode) ? "" : ", not a regular file") + ": not used.";
  return o;
}

}  // namespace

namespace {
bool NotesDeferred = false;  // DeferLockNotes is on
}  // namespace

void DeferLockNotes(bool defer) { NotesDeferred = defer; }

void WriteDueLockNote(BoardLock& lock) {
  if (lock.NoteDue && lock.Fd >= 0 && !lock.OnFile) WriteNote(lock.Fd);
  lock.NoteDue = false;
}

void ReleaseBoardLock(BoardLock& lock) {
  if (lock.Fd >= 0) ::close(lock.Fd);
  lock = BoardLock{};
}

StringsOutcome TakeBoardLock(int dir, const std::string& dat, const std::string& where, BoardLock& lock) {
  ReleaseBoardLock(lock);
  struct stat dirSt;
  if (::fstat(dir, &dirSt) != 0) return {};
  // STRINGS.DAT's owner, group and mode, the lock file's measure (through a link: its file).
  struct stat datSt;
  const bool haveDat = !dat.empty() && ::fstatat(dir, dat.c_str(), &datSt, 0) == 0 && S_ISREG(datSt.st_mode);
  const struct stat* datP = haveDat ? &datSt : nullptr;
  for (int tries = 0; tries < 20; ++tries) {
    int fd = ::openat(dir, StringsLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = ::openat(dir, StringsLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd >= 0) SetUp(fd, datP);
    }
    if (fd < 0) {
      const int err = errno;
      struct stat l;
      if (::fstatat(dir, StringsLockName, &l, AT_SYMLINK_NOFOLLOW) == 0) {
        // There but not to be opened: a link, a directory, or one this user may not write.
        if (!Trusted(l, datP)) return Untrusted(where, l);
        StringsOutcome o;
        o.Exit = ExitLocked;
        o.Message = "Lock file " + Shown(where) + ": " + SystemReason(err);
        return o;
      }
      // The directory cannot take a new file: the lock goes on STRINGS.DAT itself.
      if (dat.empty()) return {};
      int file = ::openat(dir, dat.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (file < 0) return {};
      int lockErr;
      if (!LockWhole(file, lockErr)) {
        // A reader may open this file and lock it for reading; only another's write lock
        // is an editor's. Held for reading alone, the file is used without a lock: no
        // reader may stop a save (the changed-on-disk check still guards it).
        const bool writer = Busy(lockErr) && HeldForWriting(file);
        struct stat st;
        const long pid = writer && ::fstat(file, &st) == 0 ? HolderFromProc(st) : 0;
        ::close(file);
        return writer ? InUse(pid, -1) : StringsOutcome{};
      }
      // A lock file made meanwhile is the one lock: go and take it.
      if (::fstatat(dir, StringsLockName, &l, AT_SYMLINK_NOFOLLOW) == 0) {
        ::close(file);
        continue;
      }
      lock.Fd = file;
      lock.OnFile = true;
      lock.DirDev = dirSt.st_dev;
      lock.DirIno = dirSt.st_ino;
      return {};
    }
    struct stat l;
    if (::fstat(fd, &l) != 0 || !Trusted(l, datP)) {
      ::fstat(fd, &l);
      ::close(fd);
      return Untrusted(where, l);
    }
    int lockErr;
    if (!LockWhole(fd, lockErr)) {
      long pid = 0, uid = -1;
      if (!ReadNote(fd, pid, uid)) pid = HolderFromProc(l), uid = -1;
      ::close(fd);
      // A file system without these locks: the editor goes on without one, as it always did.
      return Busy(lockErr) ? InUse(pid, uid) : StringsOutcome{};
    }
    // One who holds STRINGS.DAT itself (taken while there was no lock file) holds the board.
    if (haveDat) {
      int file = ::openat(dir, dat.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (file >= 0) {
        const bool held = HeldForWriting(file);
        const long pid = held ? HolderFromProc(datSt) : 0;
        ::close(file);
        if (held) {
          ::close(fd);
          return InUse(pid, -1);
        }
      }
    }
    if (NotesDeferred)
      lock.NoteDue = true;
    else
      WriteNote(fd);
    lock.Fd = fd;
    lock.DirDev = dirSt.st_dev;
    lock.DirIno = dirSt.st_ino;
    return {};
  }
  return {};
}
