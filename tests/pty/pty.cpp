#include "tests/pty/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

extern char** environ;

namespace {

// A page shared with every child, where it leaves its exec time.
int64_t* ExecStamp() {
  // Mapped once, at the first call, and shared by all children, so each spawn overwrites the stamp
  // of the one before. Null when the mapping fails.
  static int64_t* page = [] {
    void* p = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<int64_t*>(p);
  }();
  return page;
}

// The copies ProgramFor made, and the directories that hold them: removed at the end of
// the process that made them (not of a child forked from it).
struct ProgramCopies {
  pid_t Owner = getpid();
  std::map<std::string, std::string> ByProgram;  // program path to its copy
  std::vector<std::string> Dirs;
  ~ProgramCopies() {
    if (getpid() != Owner) return;
    std::error_code ec;
    for (const std::string& d : Dirs) std::filesystem::remove_all(d, ec);
  }
};

ProgramCopies& Copies() {
  static ProgramCopies copies;
  return copies;
}

}  // namespace

bool BecomeUser(int user) {
  const auto id = static_cast<uid_t>(user);
  return setgroups(0, nullptr) == 0 && setresgid(id, id, id) == 0 && setresuid(id, id, id) == 0;
}

std::string ProgramFor(const std::string& program, int user, std::string& err) {
  if (user < 0) return program;
  ProgramCopies& copies = Copies();
  if (auto it = copies.ByProgram.find(program); it != copies.ByProgram.end()) return it->second;
  std::string dir = "/tmp/vlmstr-program.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chmod(dir.c_str(), 0755) != 0) {
    err = "cannot make a directory for a copy of " + program + ": " + std::strerror(errno);
    return "";
  }
  copies.Dirs.push_back(dir);
  // The copy keeps the program's name, which it may show.
  const std::string copy = dir + "/" + std::filesystem::path(program).filename().string();
  std::error_code ec;
  std::filesystem::copy_file(program, copy, ec);
  if (ec || chmod(copy.c_str(), 0755) != 0) {
    err = "cannot copy " + program + " to " + copy + ": " + (ec ? ec.message() : std::strerror(errno));
    return "";
  }
  copies.ByProgram[program] = copy;
  return copy;
}

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& set,
                                            const std::vector<std::string>& dropPrefixes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool dropped = false;
    // rfind with position 0 can match only at the start of the entry.
    for (const std::string& prefix : dropPrefixes) dropped = dropped || entry.rfind(prefix, 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  for (const std::string& entry : set) {
    // The "=" belongs to the comparison: setting TERM must not remove TERMINFO.
    const std::string name = entry.substr(0, entry.find('=')) + "=";
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(entry);
  }
  return env;
}

bool OpenPty(int rows, int cols, int& master, int& slave, std::string& err) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    err = std::string("openpty: ") + std::strerror(errno);
    master = slave = -1;
    return false;
  }
  // The child's copies made by dup2 do not carry this flag, so the program keeps its standard
  // descriptors and loses these two.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  return true;
}

void SetPtySize(int fd, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(fd, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the terminal's foreground group
}

void ExecInChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
                 int reportFd, int user) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  rlimit nocore{0, 0};
  setrlimit(RLIMIT_CORE, &nocore);
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  int why = 0;
  if (user >= 0 && !BecomeUser(user)) {
    why = errno;
  } else if (!dir.empty() && chdir(dir.c_str()) != 0) {
    why = errno;
  } else {
    if (int64_t* stamp = ExecStamp()) *stamp = NowNs();
    execve(a[0], a.data(), e.data());
    why = errno;
  }
  if (reportFd >= 0) {
    ssize_t ignored = write(reportFd, &why, sizeof why);
    (void)ignored;
  }
  _exit(127);
}

pid_t SpawnOnPty(int slave, const std::vector<std::string>& given, const std::vector<std::string>& env,
                 const std::string& dir, std::string& err, int64_t* execNs, int user) {
  std::vector<std::string> argv = given;
  if (!argv.empty() && (argv[0] = ProgramFor(argv[0], user, err)).empty()) return -1;
  int report[2];
  if (argv.empty() || pipe2(report, O_CLOEXEC) != 0) {
    err = argv.empty() ? "no program" : std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  ExecStamp();  // mapped before the fork, so that the child's stamp reaches us
  const pid_t pid = fork();
  if (pid < 0) {
    err = std::string("fork: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    ExecInChild(argv, env, dir, report[1], user);
  }
  close(report[1]);
  // The report pipe closes at a successful exec, or brings the reason it failed.
  int why = 0;
  ssize_t n;
  do n = read(report[0], &why, sizeof why);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n > 0) {
    err = argv[0] + ": " + std::strerror(why);
    return -1;
  }
  if (execNs) *execNs = ExecStamp() ? *ExecStamp() : NowNs();
  return pid;
}

long ReadAvailable(int fd, std::string& out, int timeoutMs) {
  pollfd pf{fd, POLLIN, 0};
  int r;
  do r = poll(&pf, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  if (r <= 0) return 0;
  long total = 0;
  char buf[8192];
  // Expects a non-blocking fd: EAGAIN is what ends the loop once the waiting bytes are taken.
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      total += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return total;
    // Bytes read before the end are answered first; the next call then gives -1.
    return total > 0 ? total : -1;  // EIO: every slave side is closed
  }
}

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      // The terminal's input buffer is full; wait for the program to read some of it, then go on
      // from done.
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 100);
    } else if (!(w < 0 && errno == EINTR)) {
      return;
    }
  }
}

long PeakRssKb(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return -1;
  long kb = -1;
  char line[256];
  // Only the VmHWM line matches the format. A process that has ended but was not waited for has no
  // such line, so kb stays -1.
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}
