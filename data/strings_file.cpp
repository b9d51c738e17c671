// STRINGS.DAT: creating it with the defaults, loading it with the version check,
// and saving it without ever truncating the only copy.
#include "data/strings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include "screen/console.h"
#include <new>
#include <string>

#include "data/real6.h"
#include "data/save_seam.h"
#include "screen/halt.h"
#include "screen/winout.h"

StringsRecord* Strings = nullptr;

void AllocStringsRecord() {
  if (Strings) return;
  Strings = new (std::nothrow) StringsRecord{};
  if (!Strings) Halt(HeapOverflowExit);
}

namespace {

constexpr size_t RecordSize = sizeof(StringsRecord);

// Follows symbolic links from path to the file they finally name (which need
// not exist yet). False on a loop or an unreadable link.
bool ResolveTarget(std::string path, std::string& target) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    char buf[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return false;
    std::string link(buf, static_cast<size_t>(n));
    if (link.empty()) return false;
    if (link[0] == '/') {
      path = link;
    } else {
      size_t slash = path.rfind('/');
      path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
  }
  return false;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

bool PWriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = SaveSys.PWrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

enum class RenameResult { Saved, Failed, CannotRename };

// The usual way: a complete new file beside the old one, renamed over it.
// When the old file exists, a second link to it is kept until the directory
// is on disk, so that a failed directory sync can put the old file back.
RenameResult SaveByRename(const std::string& target, bool exists, const struct stat& old) {
  const std::string dir = DirOf(target);
  const std::string stem = dir + "/" + BaseOf(target).substr(0, 200) + "." + std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = stem + std::to_string(n) + ".tmp";
    fd = SaveSys.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return (errno == EACCES || errno == EPERM) ? RenameResult::CannotRename : RenameResult::Failed;

  auto abandon = [&](bool closeFirst, RenameResult result) {
    if (closeFirst) SaveSys.Close(fd);
    SaveSys.Unlink(temp.c_str());
    return result;
  };
  if (!WriteAll(fd, reinterpret_cast<const uint8_t*>(Strings), RecordSize)) return abandon(true, RenameResult::Failed);
  if (SaveSys.Fsync(fd) != 0) return abandon(true, RenameResult::Failed);
  if (exists) {
    // The new file must belong to the old file's owner and group; when it
    // cannot, the old file is overwritten in place instead.
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        SaveSys.Fchown(fd, old.st_uid, old.st_gid) != 0)
      return abandon(true, RenameResult::CannotRename);
  }
  if (SaveSys.Fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
    return abandon(true, RenameResult::Failed);
  if (SaveSys.Close(fd) != 0) return abandon(false, RenameResult::Failed);

  std::string backup;
  if (exists) {
    backup = stem + "old";
    if (SaveSys.Link(target.c_str(), backup.c_str()) != 0) backup.clear();
  }
  if (SaveSys.Rename(temp.c_str(), target.c_str()) != 0) {
    int saved = errno;
    SaveSys.Unlink(temp.c_str());
    if (!backup.empty()) SaveSys.Unlink(backup.c_str());
    errno = saved;
    return RenameResult::Failed;
  }
  // A file system that cannot sync directories answers EINVAL; nothing more can be done there.
  if (SaveSys.SyncDir(dir.c_str()) != 0 && errno != EINVAL) {
    if (!backup.empty())
      SaveSys.Rename(backup.c_str(), target.c_str());
    else if (!exists)
      SaveSys.Unlink(target.c_str());
    return RenameResult::Failed;
  }
  if (!backup.empty()) SaveSys.Unlink(backup.c_str());
  return RenameResult::Saved;
}

// Where a rename cannot serve (an unwritable directory, other hard links, an
// owner the new file cannot be given): the whole record over the old bytes.
bool OverwriteInPlace(int fd) {
  bool ok = PWriteAll(fd, reinterpret_cast<const uint8_t*>(Strings), RecordSize) &&
            SaveSys.Ftruncate(fd, static_cast<off_t>(RecordSize)) == 0 && SaveSys.Fsync(fd) == 0;
  if (SaveSys.Close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

bool SaveStrings() {
  if (!Strings) return false;
  std::string target;
  if (!ResolveTarget(StringsFileName, target)) return false;
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && !S_ISREG(old.st_mode)) return false;

  // A file this user may not write is never replaced.
  int oldFd = -1;
  if (exists) {
    oldFd = SaveSys.Open(target.c_str(), O_WRONLY, 0);
    if (oldFd < 0) return false;
  }
  if (!exists || old.st_nlink <= 1) {
    RenameResult r = SaveByRename(target, exists, old);
    if (r != RenameResult::CannotRename || !exists) {
      if (oldFd >= 0) SaveSys.Close(oldFd);
      return r == RenameResult::Saved;
    }
  }
  return OverwriteInPlace(oldFd);
}

void WriteDefaultStrings() {
  std::memcpy(Strings->Version, CurrentVersion, sizeof CurrentVersion);
  for (int k = 0; k < PromptCount; ++k) Strings->Prompts[k].Assign(DefaultPrompt(k));
  // A file that could not be written shows up in LoadStrings.
  SaveStrings();
}

void EnsureStringsFile() {
  int fd = ::open(StringsFileName, O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  // Only a missing file gets the defaults; one that exists but cannot be
  // opened for writing is left alone and refused by LoadStrings.
  if (errno != ENOENT) return;
  AllocStringsRecord();
  std::memset(Strings, 0, RecordSize);
  WriteDefaultStrings();
}

void LoadStrings() {
  AllocStringsRecord();
  // Non-blocking, so that a pipe in the file's place reads as empty instead of hanging.
  int fd = ::open(StringsFileName, O_RDWR | O_CLOEXEC | O_NONBLOCK);
  std::memset(Strings, 0, RecordSize);
  if (fd < 0) {
    Con << "File Error: STRINGS.DAT does not exist.  Please run configuration." << LineEnd;
    Halt(5);
  }
  auto* into = reinterpret_cast<uint8_t*>(Strings);
  size_t got = 0;
  while (got < RecordSize) {
    ssize_t n = ::read(fd, into + got, RecordSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (Real6ToDouble(Strings->Version) == Real6ToDouble(CurrentVersion)) return;
  Con << "The STRINGS.DAT file is not compatible with the current version of" << LineEnd
            << "VELMORAN.  The configuration file is from version " << RealToSci17(Strings->Version) << " and"
            << LineEnd << "the current version of VELMORAN is " << RealToSci17(CurrentVersion) << ".  Please delete"
            << LineEnd << "your STRINGS.DAT and run your configuration program." << LineEnd;
  Halt(0);
}
