// The board's write lock: the lock file's creation, the trust check, the holder's note.
#include "data/board_lock.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/quote.h"
#include "data/strings_file.h"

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

// The pid of a process holding an OFD lock on the file of st (a write lock, or with
// writeOnly unset a read lock too); 0 if none is found. The kernel's list of locks gives
// no pid for these locks: the processes' descriptors are looked through instead (those
// this user may see).
long HolderFromProc(const struct stat& st, bool writeOnly) {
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
        if (line.find("OFDLCK") != std::string::npos && (!writeOnly || line.find("WRITE") != std::string::npos) &&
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

// Whether the kernel's list of locks, open to all, holds a write lock on the file of st.
bool WriteLockedInKernelList(const struct stat& st) {
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  FILE* f = std::fopen("/proc/locks", "re");
  if (!f) return false;
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f))
    found = std::strstr(line, id) && std::strstr(line, "WRITE") && !std::strstr(line, "FLOCK");
  std::fclose(f);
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

// The lock held on STRINGS.DAT itself, open as file in the directory dirSt describes.
StringsOutcome HoldOnFile(BoardLock& lock, int file, const struct stat& dirSt) {
  lock.Fd = file;
  lock.OnFile = true;
  lock.DirDev = dirSt.st_dev;
  lock.DirIno = dirSt.st_ino;
  return {};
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

// Whether uid is a member of gid (its primary group or one of its others). This user's
// groups are the process's own; another's are read from the system's files without the
// name service, which a static program cannot load.
bool MemberOf(uid_t uid, gid_t gid) {
  if (uid == ::geteuid()) {
    if (::getegid() == gid) return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int k = 0; k < n; ++k)
      if (groups[static_cast<size_t>(k)] == gid) return true;
    return false;
  }
  std::string name;
  if (FILE* f = std::fopen("/etc/passwd", "re")) {
    while (passwd* pw = ::fgetpwent(f)) {
      if (pw->pw_uid != uid) continue;
      name = pw->pw_name;
      if (pw->pw_gid == gid) {
        std::fclose(f);
        return true;
      }
      break;
    }
    std::fclose(f);
  }
  if (name.empty()) return false;
  bool member = false;
  if (FILE* f = std::fopen("/etc/group", "re")) {
    while (group* g = ::fgetgrent(f)) {
      if (g->gr_gid != gid) continue;
      for (char** m = g->gr_mem; m && *m && !member; ++m) member = name == *m;
      if (member) break;
    }
    std::fclose(f);
  }
  return member;
}

// Whether uid may write STRINGS.DAT (root, its owner, a member of its group where the
// group may write it, anyone where others may). Without a STRINGS.DAT: root and this user.
bool WriterOf(uid_t uid, const struct stat* dat) {
  if (uid == 0) return true;
  if (!dat) return uid == ::geteuid();
  return uid == dat->st_uid || ((dat->st_mode & S_IWGRP) && MemberOf(uid, dat->st_gid)) ||
         (dat->st_mode & S_IWOTH);
}

// The permission bits a lock file may have: read and write for its owner, for its group
// when that is STRINGS.DAT's and may write it, for others when they may write it. Before
// there is a STRINGS.DAT (dat is then its directory), never for others: one who opens it
// then keeps his descriptor when the first save fits it to a STRINGS.DAT he may not write.
mode_t AllowedBits(const struct stat* dat, gid_t lockGroup) {
  mode_t allowed = 0600;
  if (dat && (dat->st_mode & S_IWGRP) && lockGroup == dat->st_gid) allowed |= 0060;
  if (dat && (dat->st_mode & S_IWOTH) && !S_ISDIR(dat->st_mode)) allowed |= 0006;
  return allowed;
}

// A lock file is trusted exactly when no one who may not write STRINGS.DAT can open it
// or replace it: a regular file of one name, owned by a writer (in a sticky directory
// only its owner may replace it; elsewhere who may replace it may replace STRINGS.DAT
// too), with no bits for a class that holds others than writers.
bool Trusted(const struct stat& l, const struct stat* dat) {
  if (!S_ISREG(l.st_mode) || l.st_nlink != 1) return false;
  return WriterOf(l.st_uid, dat) && (l.st_mode & 07777 & ~AllowedBits(dat, l.st_gid)) == 0;
}

// A new lock file, or this user's own whose mode or group no longer fits STRINGS.DAT:
// STRINGS.DAT's owner and group where they may be given, and only the bits of the
// classes that may write STRINGS.DAT.
void SetUp(int fd, const struct stat* dat, bool fresh) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return;
  if (dat && fresh && st.st_uid != dat->st_uid && ::fchown(fd, dat->st_uid, dat->st_gid) == 0) {
  } else if (dat && st.st_gid != dat->st_gid) {
    (void)!::fchown(fd, static_cast<uid_t>(-1), dat->st_gid);
  }
  if (::fstat(fd, &st) == 0) ::fchmod(fd, AllowedBits(dat, st.st_gid));
}

// A new lock file, there under its name only once its owner, group and mode are set, so
// that no other writer finds it shut to him: made unnamed (O_TMPFILE) and linked in where
// the file system can, else made under its name and set up at once. -1 with errno (EEXIST:
// another made it first).
int CreateLockFile(int dir, const struct stat* dat) {
  int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    SetUp(fd, dat, true);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dir, StringsLockName, AT_SYMLINK_FOLLOW) == 0) return fd;
    const int err = errno;
    ::close(fd);
    errno = err;
    if (err != ENOENT) return -1;  // ENOENT: no /proc; made by name below
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return -1;
  }
  fd = ::openat(dir, StringsLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) SetUp(fd, dat, true);
  return fd;
}

// A new STRINGS.DAT of the defaults, as a first save makes it, locked before it has its
// name, for a board where no lock file serves and there is no STRINGS.DAT yet to lock:
// made unnamed and linked in, so it is never seen unlocked or short. -1 with errno
// (EEXIST: another made it first).
int MakeLockedStrings(int dir, const std::string& dat) {
  int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  StringsRecord record;
  FillDefaultStrings(record);
  const auto* bytes = reinterpret_cast<const char*>(&record);
  struct sigaction ign {}, old {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ::sigaction(SIGXFSZ, &ign, &old);
  size_t done = 0;
  int err = 0;
  while (!err && done < sizeof record) {
    const ssize_t n = ::write(fd, bytes + done, sizeof record - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n == 0 ? ENOSPC : errno;
    else done += static_cast<size_t>(n);
  }
  ::sigaction(SIGXFSZ, &old, nullptr);
  if (!err && ::fsync(fd) != 0) err = errno;
  if (!err) LockWhole(fd, err);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (!err && ::linkat(AT_FDCWD, self.c_str(), dir, dat.c_str(), AT_SYMLINK_FOLLOW) != 0) err = errno;
  if (err) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

std::string Shown(const std::string& where) {
  return QuoteName(where.empty() ? std::string(StringsLockName)
                                 : (where == "/" ? "/" : where + "/") + StringsLockName);
}

std::string UntrustedText(const std::string& where, const struct stat& l) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(l.st_mode & 07777));
  return "Lock file " + Shown(where) + " belongs to uid " + std::to_string(l.st_uid) + ", mode " + mode +
         (S_ISREG(l.st_mode) ? "" : ", not a regular file") + ": not used";
}

// The pid and uid of one who holds a lock on fd's file that a write lock conflicts with
// (a read lock of a reader too); pid 0 when none is seen.
void Holder(int fd, long& pid, long& uid) {
  pid = 0;
  uid = -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) return;
  // The kernel's list of locks, open to all, tells the pid of a classic lock (and of an
  // flock, which is no bar, so it is passed over); an open-file-description lock's holder
  // is looked for among the processes this user may see.
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  if (FILE* f = std::fopen("/proc/locks", "re")) {
    char line[512];
    while (!pid && std::fgets(line, sizeof line, f)) {
      const char* at = std::strstr(line, id);
      if (!at || !std::strstr(line, "POSIX")) continue;
      // The pid stands just before the file's id.
      const char* p = at;
      while (p > line && p[-1] >= '0' && p[-1] <= '9') --p;
      if (p < at) pid = std::strtol(p, nullptr, 10);
    }
    std::fclose(f);
  }
  if (!pid) pid = HolderFromProc(st, false);
  if (pid > 0) {
    struct stat p;
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &p) == 0) uid = p.st_uid;
  }
}

std::string HolderText(long pid, long uid) {
  if (pid <= 0) return "";
  return " (pid " + std::to_string(pid) + (uid >= 0 ? ", uid " + std::to_string(uid) : std::string()) + ")";
}

}  // namespace

void FitBoardLock(const BoardLock& lock, const struct stat& dat) {
  struct stat l;
  if (lock.Fd < 0 || lock.OnFile || ::fstat(lock.Fd, &l) != 0 || l.st_uid != ::geteuid()) return;
  SetUp(lock.Fd, &dat, false);
}

bool WriteLockWhole(int fd) {
  int err;
  return LockWhole(fd, err);
}

StringsOutcome LockFileItself(int fd, bool required, const std::string& why, bool& locked) {
  locked = false;
  int err;
  if (LockWhole(fd, err)) {
    locked = true;
    return {};
  }
  if (!Busy(err)) return {};
  long pid, uid;
  if (HeldForWriting(fd)) {
    struct stat st;
    pid = ::fstat(fd, &st) == 0 ? HolderFromProc(st, true) : 0;
    return InUse(pid, -1);
  }
  // Only read locks stand in the way: readers, whom the lock file keeps out where it serves.
  if (!required) return {};
  Holder(fd, pid, uid);
  StringsOutcome o;
  o.Exit = ExitLocked;
  o.Message = "STRINGS.DAT is locked by a reader" + HolderText(pid, uid) + ": " + why;
  return o;
}

bool NamedElsewhere(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (st.st_nlink > 1) return true;
  // A mount of the file (a bind mount, here or of it elsewhere): the mount points on its
  // device that are this very file.
  FILE* f = std::fopen("/proc/self/mountinfo", "re");
  if (!f) return false;
  char line[8192];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) {
    unsigned id, parent, maj, min;
    char root[4096], point[4096];
    if (std::sscanf(line, "%u %u %u:%u %4095s %4095s", &id, &parent, &maj, &min, root, point) != 6) continue;
    if (makedev(maj, min) != st.st_dev || std::strcmp(root, "/") == 0) continue;
    // Octal escapes of blanks and the like in the mount point.
    std::string path;
    for (const char* c = point; *c; ++c) {
      if (c[0] == '\\' && c[1] >= '0' && c[1] <= '3' && c[2] && c[3]) {
        path += static_cast<char>((c[1] - '0') * 64 + (c[2] - '0') * 8 + (c[3] - '0'));
        c += 3;
      } else {
        path += *c;
      }
    }
    struct stat m;
    if (::stat(path.c_str(), &m) == 0 && m.st_dev == st.st_dev && m.st_ino == st.st_ino) found = true;
  }
  std::fclose(f);
  return found;
}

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
  // Without a STRINGS.DAT, its writers are those who may make it: the directory's.
  struct stat datSt;
  const bool haveDat = !dat.empty() && ::fstatat(dir, dat.c_str(), &datSt, 0) == 0 && S_ISREG(datSt.st_mode);
  const struct stat* datP = haveDat ? &datSt : &dirSt;
  for (int tries = 0; tries < 20; ++tries) {
    int fd = ::openat(dir, StringsLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      fd = CreateLockFile(dir, datP);
      if (fd < 0 && errno == EEXIST) continue;
    }
    // Why no lock file serves, when none does; the lock then goes on STRINGS.DAT itself.
    std::string why;
    bool trustedShut = false;
    struct stat l;
    if (fd >= 0) {
      if (::fstat(fd, &l) != 0) {
        ::close(fd);
        continue;
      }
      // This user's own lock file whose mode or group no longer fits STRINGS.DAT (open to
      // others than its writers, or shut to some of them) is mended.
      const bool fits = datP ? (l.st_mode & 07777) == AllowedBits(datP, l.st_gid) &&
                                   (!(datP->st_mode & S_IWGRP) || l.st_gid == datP->st_gid)
                             : Trusted(l, datP);
      if (!fits && S_ISREG(l.st_mode) && l.st_nlink == 1 && l.st_uid == ::geteuid()) {
        SetUp(fd, datP, false);
        ::fstat(fd, &l);
      }
      if (!Trusted(l, datP)) {
        ::close(fd);
        fd = -1;
        why = UntrustedText(where, l) + "; remove it (its owner, the directory's owner or root) to end this.";
      }
    } else {
      const int err = errno;
      if (::fstatat(dir, StringsLockName, &l, AT_SYMLINK_NOFOLLOW) == 0) {
        // There but not to be opened: a link, a directory, or one this user may not write.
        if (Trusted(l, datP)) {
          // A writer's own that another writer may not open (made before its mode was
          // mended): STRINGS.DAT itself is locked, its holder seen in the kernel's list.
          trustedShut = true;
          why = "Lock file " + Shown(where) + " (uid " + std::to_string(l.st_uid) + "): " + SystemReason(err) +
                "; its owner's next session mends it.";
        } else {
          why = UntrustedText(where, l) + "; remove it (its owner, the directory's owner or root) to end this.";
        }
      } else {
        why = "no lock file can be made here (" + SystemReason(err) +
              "); let the board's writers create STRINGS.LCK in its directory to end this.";
      }
    }
    if (fd < 0) {
      // No lock file serves: the lock goes on STRINGS.DAT itself, which the save then
      // writes in place, so its inode stays. A reader may lock that file for reading: he
      // then keeps writers out, and the refusal says how to end it.
      if (dat.empty()) return {};
      int file = ::openat(dir, dat.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (file < 0) {
        // Not there yet, where it may be made: it is made now, of the defaults, and
        // locked before it has its name, since a lock file another user planted (that
        // this one may not remove) must not keep the board from being made for good.
        if (errno == ENOENT && ::faccessat(dir, ".", W_OK, AT_EACCESS) == 0) {
          // A writer's lock file this one may not open: its holder, if any, has the board.
          if (trustedShut && WriteLockedInKernelList(l)) return InUse(HolderFromProc(l, true), -1);
          file = MakeLockedStrings(dir, dat);
          if (file < 0 && errno == EEXIST) continue;  // another made it first: lock that one
          if (file < 0) {
            StringsOutcome o;
            o.Exit = ExitLocked;
            o.Message = std::string("STRINGS.DAT cannot be locked before it is made (") + SystemReason(errno) +
                        "): " + why;
            return o;
          }
          // Its holder may have taken it meanwhile, before he could see the new file.
          if (trustedShut && WriteLockedInKernelList(l)) {
            struct stat made, named;
            if (::fstat(file, &made) == 0 && ::fstatat(dir, dat.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                made.st_dev == named.st_dev && made.st_ino == named.st_ino)
              ::unlinkat(dir, dat.c_str(), 0);
            ::close(file);
            return InUse(HolderFromProc(l, true), -1);
          }
          return HoldOnFile(lock, file, dirSt);
        }
        // Who may not write STRINGS.DAT cannot save it either.
        return {};
      }
      bool locked = false;
      StringsOutcome o = LockFileItself(file, true, why, locked);
      if (!locked) {
        ::close(file);
        return o;
      }
      // A lock file that serves, made meanwhile, is the one lock: go and take it. One this
      // user cannot open is looked at in the kernel's list of locks.
      if (::fstatat(dir, StringsLockName, &l, AT_SYMLINK_NOFOLLOW) == 0 && Trusted(l, datP)) {
        const int probe = ::openat(dir, StringsLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe >= 0 || !trustedShut) {
          if (probe >= 0) ::close(probe);
          ::close(file);
          continue;
        }
        if (WriteLockedInKernelList(l)) {
          ::close(file);
          return InUse(HolderFromProc(l, true), -1);
        }
      }
      return HoldOnFile(lock, file, dirSt);
    }
    int lockErr;
    if (!LockWhole(fd, lockErr)) {
      // The holder as the processes show him; else the note, if its process is there (a
      // holder who wrote none leaves the note of one before him).
      long pid = HolderFromProc(l, true), uid = -1;
      if (!pid && (!ReadNote(fd, pid, uid) || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)))
        pid = 0, uid = -1;
      ::close(fd);
      // A file system without these locks: the editor goes on without one, as it always did.
      return Busy(lockErr) ? InUse(pid, uid) : StringsOutcome{};
    }
    // One who holds STRINGS.DAT itself (where no lock file served him) holds the board;
    // looked up now, since one who found no lock file he could use may have just made it.
    if (::fstatat(dir, dat.c_str(), &datSt, 0) == 0 && S_ISREG(datSt.st_mode)) {
      int file = ::openat(dir, dat.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (file >= 0) {
        const bool held = HeldForWriting(file);
        const long pid = held ? HolderFromProc(datSt, true) : 0;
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
  // Another keeps making and removing the lock file: no lock, so no session.
  StringsOutcome o;
  o.Exit = ExitLocked;
  o.Message = "Lock file " + Shown(where) + " keeps changing: not used.";
  return o;
}

std::vector<std::string> BoardLockRisks(int dir, const std::string& dat) {
  std::vector<std::string> risks;
  struct stat dirSt, datSt, l;
  if (::fstat(dir, &dirSt) != 0) return risks;
  const std::string readerOut = "the writers then lock STRINGS.DAT itself, where a reader's lock keeps them out";
  if (dirSt.st_mode & S_IWOTH) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(dirSt.st_mode & 07777));
    risks.push_back(std::string("the directory may be written by others (mode ") + mode +
                    "): a lock file, link, FIFO or directory another user plants as STRINGS.LCK is not used, and " +
                    readerOut + "; give the directory to the board's writers (chmod 2775, of their group)");
  }
  // The rest is of STRINGS.DAT as it is; before it is made, only the directory tells.
  if (::fstatat(dir, dat.c_str(), &datSt, 0) != 0 || !S_ISREG(datSt.st_mode)) return risks;
  if (::fstatat(dir, StringsLockName, &l, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!Trusted(l, &datSt)) {
      risks.push_back(UntrustedText("", l) + "; " + readerOut + "; remove it (its owner, the directory's owner or root)");
    } else if (::faccessat(dir, StringsLockName, R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
      // A writer's own, shut to this one (made before its mode was mended).
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(l.st_mode & 07777));
      risks.push_back("Lock file STRINGS.LCK (uid " + std::to_string(l.st_uid) + ", mode " + mode +
                      ") may not be opened by this user (" + SystemReason(errno) + "): " + readerOut +
                      "; its owner's next session mends it");
    }
  } else if (::faccessat(dir, ".", W_OK, AT_EACCESS) != 0) {
    risks.push_back("STRINGS.LCK is not there and cannot be made here (" + SystemReason(errno) + "): " + readerOut +
                    "; let the board's writers create STRINGS.LCK in its directory");
  }
  const int fd = ::openat(dir, dat.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    if (NamedElsewhere(fd))
      risks.push_back("STRINGS.DAT has names in other directories (hard links or mounts): saves lock the file itself "
                      "and write it in place, where a reader's lock keeps writers out; give it one name");
    ::close(fd);
  }
  return risks;
}
