/*
 * Starts one program in a pseudo-terminal, talks to it and waits for its end, with times taken
 * from the monotonic clock. StartInPty forks, and a close-on-exec pipe tells the parent whether
 * execve worked. After that the caller feeds keys with SendBytes and collects output with
 * ReadAvailable, both on the non-blocking master side, and ReapWithin gathers the exit status and
 * resource usage. PtyChild carries the pid and descriptors between these calls, and its destructor
 * kills and reaps a child that ReapWithin did not.
 */
#include "bench/keystrokes/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// A page shared with every child, where it leaves its exec time.
int64_t* ExecStamp() {
  static int64_t* page = [] {
    void* p = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<int64_t*>(p);
  }();
  return page;
}

// Runs in the forked child and does not return: execve replaces the process, or the errno of chdir
// or execve goes up the pipe and the child exits with 127.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& dir, int reportFd) {
  // A blocked or ignored signal stays so across execve, so mask and handlers are reset or the
  // program would inherit the bench's.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  int why = 0;
  if (chdir(dir.c_str()) != 0) {
    why = errno;
  } else {
    if (int64_t* stamp = ExecStamp()) *stamp = NowNs();
    execve(a[0], a.data(), e.data());
    why = errno;
  }
  ssize_t ignored = write(reportFd, &why, sizeof why);
  (void)ignored;
  // _exit leaves alone the stdio buffers copied by fork, which exit would flush a second time.
  _exit(127);
}

}  // namespace

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Reaped matters here: once waited for, the pid may belong to another process and must not be
// killed.
PtyChild::~PtyChild() {
  if (Pid > 0 && !Reaped) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
  }
  if (Master >= 0) close(Master);
  if (PidFd >= 0) close(PidFd);
}

// Wants a fresh c, since its pid and descriptors are overwritten without being closed.
bool StartInPty(PtyChild& c, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& dir, std::string& err) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    err = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    err = std::string("forkpty: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) ExecChild(argv, env, dir, report[1]);
  // While the parent held this end too, the read below would not see the pipe close at a
  // successful exec.
  close(report[1]);
  c.Pid = pid;
  c.Master = master;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  // The report pipe closes at a successful exec, or brings the reason it failed.
  int why = 0;
  ssize_t n;
  do n = read(report[0], &why, sizeof why);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  // Pid and Master are already set in c, so its destructor reaps the failed child.
  if (n > 0) {
    err = argv[0] + ": " + std::strerror(why);
    return false;
  }
  c.ExecNs = ExecStamp() ? *ExecStamp() : NowNs();
  c.PidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return true;
}

long ReadAvailable(PtyChild& c, std::string& out, int timeoutMs) {
  pollfd pf{c.Master, POLLIN, 0};
  int r;
  do r = poll(&pf, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  if (r <= 0) return 0;
  long total = 0;
  char buf[8192];
  for (;;) {
    ssize_t n = read(c.Master, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      total += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return total;
    // Output read just before the close is answered first; the next call gives -1.
    return total > 0 ? total : -1;  // EIO: every slave side is closed
  }
}

// A full terminal buffer is waited on in steps of 100 ms; another error drops the rest of the
// bytes without a report.
void SendBytes(PtyChild& c, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(c.Master, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pf{c.Master, POLLOUT, 0};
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
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

bool ReapWithin(PtyChild& c, int timeoutMs) {
  if (c.Reaped) return true;
  const int64_t deadline = NowNs() + int64_t{timeoutMs} * 1000000;
  bool masterOpen = true;
  std::string drop;
  for (;;) {
    pid_t r = wait4(c.Pid, &c.Status, WNOHANG, &c.Usage);
    if (r == c.Pid) {
      c.Reaped = true;
      return true;
    }
    const int64_t left = (deadline - NowNs()) / 1000000;
    if (left <= 0) return false;
    // Without a pid descriptor, look again every few milliseconds.
    const int wait = static_cast<int>(c.PidFd >= 0 ? left : (left < 5 ? left : 5));
    // poll skips a negative descriptor, so a closed master no longer wakes the loop at once.
    pollfd pf[2] = {{masterOpen ? c.Master : -1, POLLIN, 0}, {c.PidFd, POLLIN, 0}};
    int n = poll(pf, 2, wait);
    if (n > 0 && masterOpen && (pf[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      drop.clear();
      if (ReadAvailable(c, drop, 0) < 0 || (pf[0].revents & POLLHUP)) masterOpen = false;
    }
  }
}
