// Reading STRINGS.DAT: the walk of its links with the owner rule, the open, the read
// with the size and version checks, and the refusals in the editor's words.
#include "data/strings_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "base/quote.h"

namespace {

constexpr size_t RecordSize = sizeof(StringsRecord);
constexpr int MaxLinkHops = 40;
const char* const NotThere = "File Error: STRINGS.DAT does not exist.  Please run configuration.";

bool Unreachable(StringsOutcome& outcome, const std::string& where, int err) {
  RefuseUnreachable(outcome, where, err);
  return false;
}

// The file itself cannot be opened or read.
void Unopenable(StringsOutcome& outcome, int err) {
  outcome.Exit = ExitNoStrings;
  outcome.Reason = SystemReason(err);
  // When the file truly is not there, the first line says all there is.
  outcome.Message = err == ENOENT ? NotThere : std::string(NotThere) + "\n" + outcome.Reason;
}

// Opens name in dir with flags, without blocking: a pipe in the file's place reads as
// empty instead of hanging. Opened for reading only, a directory opens: it is refused as
// an open for writing refuses it. -1 with err set when it cannot be opened.
int OpenNotADirectory(int dir, const std::string& name, int flags, int& err) {
  int fd = ::openat(dir, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  err = errno;
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fd = -1;
    err = EISDIR;
  }
  return fd;
}

}  // namespace

void RefuseUnreachable(StringsOutcome& outcome, const std::string& where, int err) {
  outcome.Exit = ExitNoStrings;
  outcome.Where = where;
  outcome.Reason = SystemReason(err);
  // The name as walked stays raw in Where; the message shows it quoted.
  outcome.Message =
      std::string(NotThere) + "\nSTRINGS.DAT: " + (where.empty() ? "" : QuoteName(where) + ": ") + outcome.Reason;
}

std::string SystemReason(int err) {
  const char* d = ::strerrordesc_np(err);
  return d ? d : "Unknown error " + std::to_string(err);
}

bool WalkStringsChain(int start, StringsChainEnd& end, StringsOutcome& outcome) {
  std::deque<std::string> rest{StringsFileName};
  int dir = ::fcntl(start, F_DUPFD_CLOEXEC, 0);
  if (dir < 0) return Unreachable(outcome, "", errno);
  std::string where;  // the path walked so far, for messages ("" is the current directory)
  int hops = 0;
  auto shown = [&](const std::string& name) {
    return where.empty() ? name : where == "/" ? "/" + name : where + "/" + name;
  };
  while (!rest.empty()) {
    std::string name = rest.front();
    rest.pop_front();
    if (name.empty() || name == ".") {
      if (rest.empty()) name = ".";
      else continue;
    }
    int fd = ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      int err = errno;
      if (err == ENOENT && rest.empty()) {
        end.Dir = dir;
        end.Name = name;
        end.Missing = true;
        return true;
      }
      ::close(dir);
      return Unreachable(outcome, shown(name), err);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      int err = errno;
      ::close(fd);
      ::close(dir);
      return Unreachable(outcome, shown(name), err);
    }
    if (S_ISLNK(st.st_mode)) {
      if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        ::close(fd);
        ::close(dir);
        outcome.Exit = ExitUnsafeLink;
        outcome.Link = shown(name);
        outcome.LinkOwner = st.st_uid;
        outcome.Message = "Link " + QuoteName(outcome.Link) + " belongs to uid " + std::to_string(st.st_uid) + ": not followed.";
        return false;
      }
      char buf[PATH_MAX];
      ssize_t n = ::readlinkat(fd, "", buf, sizeof buf);
      ::close(fd);
      if (n <= 0 || static_cast<size_t>(n) >= sizeof buf || ++hops > MaxLinkHops) {
        ::close(dir);
        return Unreachable(outcome, shown(name), n < 0 ? errno : ELOOP);
      }
      std::string target(buf, static_cast<size_t>(n));
      std::deque<std::string> parts;
      for (size_t at = 0; at <= target.size();) {
        size_t slash = target.find('/', at);
        if (slash == std::string::npos) slash = target.size();
        parts.push_back(target.substr(at, slash - at));
        at = slash + 1;
      }
      // A link ending in "/" names a directory; the empty last part keeps it the last name.
      rest.insert(rest.begin(), parts.begin(), parts.end());
      if (target[0] == '/') {
        ::close(dir);
        dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return Unreachable(outcome, "/", errno);
        where = "/";
      }
      continue;
    }
    if (!rest.empty()) {
      if (!S_ISDIR(st.st_mode)) {
        ::close(fd);
        ::close(dir);
        return Unreachable(outcome, shown(name), ENOTDIR);
      }
      ::close(dir);
      dir = fd;
      where = shown(name);
      continue;
    }
    ::close(fd);
    end.Dir = dir;
    end.Name = name;
    end.Missing = false;
    return true;
  }
  ::close(dir);
  return Unreachable(outcome, "", ENOENT);
}

int OpenStringsAt(int dir, const std::string& name, bool forWriting, StringsOutcome& outcome) {
  int err = 0;
  const int fd = OpenNotADirectory(dir, name, (forWriting ? O_RDWR : O_RDONLY) | O_NOFOLLOW, err);
  if (fd < 0) Unopenable(outcome, err);
  if (fd < 0 && forWriting && err != ENOENT) outcome.WriteError = err;
  return fd;
}

size_t ReadStringsFrom(int fd, StringsRecord& into, struct stat& st, StringsOutcome& outcome, bool wait) {
  std::memset(&into, 0, RecordSize);
  auto* bytes = reinterpret_cast<uint8_t*>(&into);
  size_t got = 0;
  int err = 0;
  while (got < RecordSize) {
    ssize_t n = ::read(fd, bytes + got, RecordSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && wait) {
      // A writer is still at work: its bytes, or the end when it closes.
      pollfd in{fd, POLLIN, 0};
      if (::poll(&in, 1, -1) >= 0 || errno == EINTR) continue;
      err = errno;
      break;
    }
    // Without waiting, a pipe with nothing in it has given all it holds.
    if (n < 0 && errno != EAGAIN) err = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (::fstat(fd, &st) != 0) st = {};
  outcome.Size = S_ISREG(st.st_mode) ? st.st_size : static_cast<off_t>(got);
  if (err != 0) {
    // What a failed read gave is not the file: it is never taken for a short one.
    std::memset(&into, 0, RecordSize);
    Unopenable(outcome, err);
  } else if (!IsCurrentVersion(into)) {
    outcome.Exit = ExitVersion;
    outcome.Message = OtherVersionMessage(into);
  }
  return got;
}

StringsOutcome ReadBoardStrings(StringsRecord& into) {
  std::memset(&into, 0, RecordSize);
  StringsOutcome outcome;
  const int cwd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (cwd < 0) {
    Unreachable(outcome, ".", errno);
    return outcome;
  }
  StringsChainEnd end;
  const bool walked = WalkStringsChain(cwd, end, outcome);
  ::close(cwd);
  if (!walked) return outcome;
  if (end.Missing) {
    // What the editor would create there; it needs to make a new file in that directory.
    outcome.Missing = true;
    FillDefaultStrings(into);
    if (::faccessat(end.Dir, ".", W_OK | X_OK, AT_EACCESS) != 0) outcome.WriteError = errno;
    ::close(end.Dir);
    return outcome;
  }
  const int fd = OpenStringsAt(end.Dir, end.Name, false, outcome);
  if (fd >= 0) {
    if (::faccessat(end.Dir, end.Name.c_str(), R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
      outcome.WriteError = errno;
    struct stat st;
    ReadStringsFrom(fd, into, st, outcome);
    ::close(fd);
  }
  ::close(end.Dir);
  return outcome;
}

StringsOutcome ReadNamedStrings(const std::string& path, StringsRecord& into) {
  std::memset(&into, 0, RecordSize);
  StringsOutcome outcome;
  int err = 0;
  const int fd = OpenNotADirectory(AT_FDCWD, path, O_RDONLY, err);
  if (fd < 0) {
    Unopenable(outcome, err);
    outcome.Missing = err == ENOENT;
  } else {
    struct stat st;
    ReadStringsFrom(fd, into, st, outcome, true);
    ::close(fd);
  }
  // Not the board's own file: the editor's words do not apply to it.
  if (outcome.Exit == ExitNoStrings) {
    outcome.Exit = ExitFileError;
    outcome.Message.clear();
  }
  return outcome;
}
