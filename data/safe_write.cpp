// The safe write of a command's output file: a new file in the same directory, renamed over.
#include "data/safe_write.h"

#include "data/board_lock.h"
#include "data/strings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

SafeWriteCalls SafeWriteSys = {::write, ::fsync, ::rename};

std::string RandomNamePart() {
  uint8_t bytes[8]{};
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += hex[b >> 4], out += hex[b & 15];
  return out;
}

namespace {

bool WriteAll(int fd, std::string_view bytes, int& err) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = SafeWriteSys.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n == 0 ? ENOSPC : errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// SIGXFSZ ignored while it lives: a file-size limit is then an error (EFBIG).
struct NoFileSizeSignal {
  struct sigaction Old {};
  NoFileSizeSignal() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGXFSZ, &ign, &Old);
  }
  ~NoFileSizeSignal() { ::sigaction(SIGXFSZ, &Old, nullptr); }
};

// Removes the temporary files ".<base>.<pid>-<16 hex digits>.tmp" in dir that a write killed
// after naming its new file left: regular files of this user whose process is gone.
// Another user's file is never touched, whatever its name.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = "." + base.substr(0, 200) + ".";
  const int dfd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 ||
        rest.find_first_not_of("0123456789") != dash || rest.size() != dash + 1 + 16 + 4 ||
        rest.compare(dash + 17, 4, ".tmp") != 0 ||
        rest.substr(dash + 1, 16).find_first_not_of("0123456789abcdef") != std::string::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      ::unlinkat(dfd, name.c_str(), 0);
  }
  ::closedir(d);
}

// The file a path's links lead to, as a path: the path itself when it is no link (or
// names nothing yet, or a link to nothing). Each link is followed as the kernel follows one
// where it guards shared directories: a link in a sticky directory others may write is
// followed only for its owner or the directory's, so that another user's link there cannot
// send the write to a file of this user. err: 0, or EACCES for such a link (ELOOP: too many).
std::string Target(const std::string& path, int& err) {
  err = 0;
  std::string cur = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link, dir;
    if (::lstat(cur.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return cur;
    const size_t slash = cur.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : cur.substr(0, slash);
    if (::stat(parent.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) &&
        link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
      err = EACCES;
      return cur;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(cur.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return cur;
    const std::string to(buf, static_cast<size_t>(n));
    cur = to[0] == '/' ? to : (slash == std::string::npos ? to : cur.substr(0, slash + 1) + to);
  }
  err = ELOOP;
  return cur;
}

}  // namespace

bool SameFileAs(const std::string& path, const char* name) {
  struct stat a {}, b {};
  if (::stat(name, &b) != 0) return false;
  return ::stat(path.c_str(), &a) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsBoardStringsName(const std::string& path, std::string* dir) {
  if (SameFileAs(path, StringsFileName)) {
    if (dir) *dir = ".";
    return true;
  }
  int err = 0;
  const std::string target = Target(path, err);
  const size_t slash = target.rfind('/');
  if (target.substr(slash == std::string::npos ? 0 : slash + 1) != StringsFileName) return false;
  if (dir) *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  return true;
}

bool IsBoardLockName(const std::string& path) {
  if (SameFileAs(path, StringsLockName)) return true;
  int err = 0;
  const std::string target = Target(path, err);
  const size_t slash = target.rfind('/');
  return target.substr(slash == std::string::npos ? 0 : slash + 1) == StringsLockName;
}

int SafeWriteFile(const std::string& given, std::string_view bytes) {
  NoFileSizeSignal noSignal;
  int linkErr = 0;
  const std::string path = Target(given, linkErr);
  if (linkErr) return linkErr;
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  int err = 0;
  if (exists && !S_ISREG(old.st_mode)) {
    // A terminal, /dev/null, a FIFO: written as they are.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    const bool ok = WriteAll(fd, bytes, err);
    if (::close(fd) != 0 && ok) err = errno;
    return err;
  }
  if (!exists && errno != ENOENT) return errno;
  // Who may not write the file may not replace it either, whatever the directory allows.
  if (exists && ::access(path.c_str(), W_OK) != 0) return errno;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto tempName = [&] {
    return (dir == "/" ? "/" : dir + "/") + "." + base.substr(0, 200) + "." + std::to_string(::getpid()) + "-" +
           RandomNamePart() + ".tmp";
  };
  RemoveLeftovers(dir, base);
  // An unnamed new file where the file system makes them: a write cut short leaves nothing.
  std::string temp;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamed = fd >= 0;
  if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = tempName();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
    // The old file's owner and group where they may be given; its group alone where not.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = WriteAll(fd, bytes, err);
  if (ok && ::fchmod(fd, mode) != 0) ok = false, err = errno;
  if (ok && SafeWriteSys.Fsync(fd) != 0) ok = false, err = errno;
  if (ok && unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    ok = false;
    for (int n = 0; n < 100 && !ok; ++n) {
      temp = tempName();
      ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!ok && errno != EEXIST) break;
    }
    if (!ok) err = errno, temp.clear();
  }
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && SafeWriteSys.Rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    if (!temp.empty()) ::unlink(temp.c_str());
    return err ? err : EIO;
  }
  if (int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return 0;
}
