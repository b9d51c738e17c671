// End-to-end harness: pseudo-terminal, child process and the libvterm screen.
#include "tests/e2e/harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

// Runs a program on a pseudo-terminal and feeds what it writes to a terminal emulator, so a test
// can look at the screen, the tty modes and the way the program ended. Start spawns the child, and
// from then on Pump moves everything: output to the emulator, the emulator's answers back, and
// changes of the child's state into Stopped, Exited and Status. The waiting methods call Pump in a
// loop, so Exited and Stopped stay as they were while nobody waits or pumps. RunWithoutTerminal
// stands apart and collects output through pipes.
extern char** environ;

namespace {

// Environment for a child: ours without terminal and locale settings and without what
// the given ones set, then the given ones.
std::vector<std::string> ChildEnv(const PtyOptions& o) {
  std::vector<std::string> env;
  auto given = [&](const std::string& s) {
    // Keeping the '=' makes the match exact: "TERM=" does not match "TERMINFO=x".
    const std::string name = s.substr(0, s.find('=') + 1);  // with its '='
    for (const auto& e : o.Env)
      if (e.rfind(name, 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    std::string s = *e;
    if (s.rfind("TERM=", 0) == 0 || s.rfind("LANG=", 0) == 0 || s.rfind("LC_", 0) == 0 ||
        s.rfind("COLUMNS=", 0) == 0 || s.rfind("LINES=", 0) == 0 || given(s))
      continue;
    env.push_back(s);
  }
  env.push_back("TERM=" + o.Term);
  env.push_back("LANG=" + o.Lang);
  for (const auto& e : o.Env) env.push_back(e);
  return env;
}

}  // namespace

PtyProgram::~PtyProgram() {
  // Once Exited is set the child has been reaped and its number may belong to another process, so
  // only an unreaped child is killed.
  if (Pid > 0 && !Exited) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
  }
  if (Master >= 0) close(Master);
  if (Slave >= 0) close(Slave);
}

PtyProgram::PtyProgram() : View(25, 80) {
  // The slave stays open here too, so the modes can still be read after the program has ended.
  if (OpenPty(25, 80, Master, Slave, Error)) tcgetattr(Slave, &Initial);
}

bool PtyProgram::Start(const PtyOptions& o) {
  if (Master < 0) return false;  // Error says why
  // The size is set before the spawn, so the program finds it at start-up.
  SetPtySize(Master, o.Rows, o.Cols);
  View.Resize(o.Rows, o.Cols);
  Pid = SpawnOnPty(Slave, o.Argv, ChildEnv(o), o.Cwd, Error);
  if (Pid < 0) return false;
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtyProgram::Pump(int ms) {
  std::string got;
  if (ReadAvailable(Master, got, ms) > 0) {
    Output += got;
    View.Feed(got);
  }
  if (!View.Replies.empty()) {
    // Answers to the program's terminal queries; a program waiting for one would stall if they
    // were not sent.
    WriteAll(Master, View.Replies);
    View.Replies.clear();
  }
  if (Pid > 0 && !Exited) {
    int st = 0;
    // Without WUNTRACED and WCONTINUED only the end would be reported. Each call takes one change,
    // and the one that reports the end also reaps the child.
    pid_t r = waitpid(Pid, &st, WNOHANG | WUNTRACED | WCONTINUED);
    if (r == Pid) {
      if (WIFSTOPPED(st)) {
        Stopped = true;
      } else if (WIFCONTINUED(st)) {
        Stopped = false;
      } else {
        Exited = true;
        Stopped = false;
        Status = st;
      }
    }
  }
}

bool PtyProgram::WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (cond()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The condition gets a last look at the deadline. Less than a millisecond left truncates to 0
    // and ends the wait as well.
    if (left.count() <= 0) return cond();
    // Output wakes the poll at once; the slice bounds how late an exit or a stop is seen.
    Pump(static_cast<int>(left.count() < 10 ? left.count() : 10));
  }
}

bool PtyProgram::WaitForText(const std::string& utf8, std::chrono::milliseconds deadline) {
  return WaitFor([&] { return View.Contains(utf8); }, deadline);
}

bool PtyProgram::WaitExit(std::chrono::milliseconds deadline) {
  bool ok = WaitFor([&] { return Exited; }, deadline);
  Pump(0);  // what the program wrote last
  return ok;
}

bool PtyProgram::WaitStopped(std::chrono::milliseconds deadline) {
  return WaitFor([&] { return Stopped; }, deadline);
}

void PtyProgram::Send(const std::string& bytes) { WriteAll(Master, bytes); }

void PtyProgram::SendKey(int key, VTermModifier mod) {
  // The emulator encodes the key for the modes the program has set and leaves the bytes in
  // Replies; clearing them keeps Pump from sending them twice.
  vterm_keyboard_key(View.Vt, static_cast<VTermKey>(key), mod);
  WriteAll(Master, View.Replies);
  View.Replies.clear();
}

void PtyProgram::SendChar(uint32_t cp, VTermModifier mod) {
  vterm_keyboard_unichar(View.Vt, cp, mod);
  WriteAll(Master, View.Replies);
  View.Replies.clear();
}

void PtyProgram::Resize(int rows, int cols) {
  // The emulator changes first, so that what the program redraws after SIGWINCH meets a screen of
  // the new size.
  View.Resize(rows, cols);
  SetPtySize(Master, rows, cols);  // the kernel sends SIGWINCH to the program
}

void PtyProgram::Signal(int sig) {
  if (Pid > 0 && !Exited) kill(Pid, sig);
}

termios PtyProgram::Modes() const {
  termios t{};
  tcgetattr(Slave, &t);
  return t;
}

// A child still running or ended by a signal gives -1, so -1 alone does not prove an end.
int PtyProgram::ExitCode() const { return Exited && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1; }

int PtyProgram::TermSignal() const { return Exited && WIFSIGNALED(Status) ? WTERMSIG(Status) : 0; }

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PlainRun RunWithoutTerminal(const std::vector<std::string>& argv, bool stdinTty) {
  PlainRun run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  int in = -1, ptyMaster = -1;
  if (stdinTty) {
    if (openpty(&ptyMaster, &in, nullptr, nullptr, nullptr) != 0) return run;
  } else {
    in = open("/dev/null", O_RDONLY);
  }
  PtyOptions o;
  std::vector<std::string> env = ChildEnv(o);
  pid_t pid = fork();
  if (pid == 0) {
    // The new session has no controlling terminal, which TIOCSCTTY needs before it can make the
    // pty one.
    setsid();
    if (stdinTty) ioctl(in, TIOCSCTTY, 0);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (ptyMaster >= 0) close(ptyMaster);
    ExecInChild(argv, env, "", -1);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(out[1]);
  close(err[1]);
  close(in);
  pollfd pf[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < end) {
    if (poll(pf, 2, 100) <= 0) continue;
    for (auto& p : pf) {
      // A pipe closed without data may raise POLLHUP alone; the read then returns 0 and the pipe
      // is counted off.
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(p.fd, buf, sizeof buf);
      if (n > 0) {
        (&p == &pf[0] ? run.Out : run.Err).append(buf, static_cast<size_t>(n));
      } else {
        close(p.fd);
        p.fd = -1;
        --open;
      }
    }
  }
  for (auto& p : pf)
    if (p.fd >= 0) close(p.fd);
  if (pid > 0) {
    // A pipe still open here means the five seconds ran out; the kill keeps waitpid from blocking
    // on that child.
    if (open > 0) kill(pid, SIGKILL);
    waitpid(pid, &run.Status, 0);
  }
  // Closed only after the child is reaped, since closing the master hangs up its terminal.
  if (ptyMaster >= 0) close(ptyMaster);
  return run;
}
