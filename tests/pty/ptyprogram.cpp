// A program in a pseudo-terminal and the libvterm screen of what it wrote.
#include "tests/pty/ptyprogram.h"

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

namespace {

// The program's environment: ours without terminal, locale and size settings (and without
// ACCESSIBLE, which would give the line mode), then the given ones.
std::vector<std::string> ChildEnv(const PtyOptions& o) {
  std::vector<std::string> set{"TERM=" + o.Term, "LANG=" + o.Lang};
  // The caller's entries go last, and a later entry replaces an earlier one of the same NAME:
  // TERM=dumb in Env wins over Term.
  set.insert(set.end(), o.Env.begin(), o.Env.end());
  return ChangedEnvironment(set, {"TERM=", "LANG=", "LC_", "COLUMNS=", "LINES=", "ACCESSIBLE="});
}

}  // namespace

// SIGKILL ends even a stopped program, and the wait reaps it. Once Exited is set the pid is
// already reaped and may belong to another process, so it is left alone.
PtyProgram::~PtyProgram() {
  if (Pid > 0 && !Exited) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
  }
  if (Master >= 0) close(Master);
  if (Slave >= 0) close(Slave);
}

PtyProgram::PtyProgram() : View(25, 80) {
  if (OpenPty(25, 80, Master, Slave, Error)) tcgetattr(Slave, &Initial);
}

bool PtyProgram::Start(const PtyOptions& o) {
  if (Master < 0) return false;  // Error says why
  // Done before the program starts, so that its first size query already gets o.Rows x o.Cols.
  SetPtySize(Master, o.Rows, o.Cols);
  View.Resize(o.Rows, o.Cols);
  Pid = SpawnOnPty(Slave, o.Argv, ChildEnv(o), o.Cwd, Error, nullptr, o.User);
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
  // The bytes just fed may hold a query whose answer the program is waiting for.
  if (!View.Replies.empty()) {
    WriteAll(Master, View.Replies);
    View.Replies.clear();
  }
  // Our own open Slave keeps the master from reporting an end, so the exit is learnt from waitpid.
  // One call reports at most one change: a stop and then an exit take two pumps.
  if (Pid > 0 && !Exited) {
    int st = 0;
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
    if (left.count() <= 0) return cond();
    // Output wakes the poll at once; the slice bounds how late an exit or a stop is seen.
    Pump(static_cast<int>(left.count() < 10 ? left.count() : 10));
  }
}

bool PtyProgram::WaitForText(const std::string& utf8, std::chrono::milliseconds deadline) {
  return WaitFor([&] { return View.Contains(utf8); }, deadline);
}

// Pump reads before it checks for an exit, so bytes written between those two steps are still
// unread when Exited turns true; one more read collects them.
bool PtyProgram::WaitExit(std::chrono::milliseconds deadline) {
  bool ok = WaitFor([&] { return Exited; }, deadline);
  Pump(0);  // what the program wrote last
  return ok;
}

bool PtyProgram::WaitStopped(std::chrono::milliseconds deadline) {
  return WaitFor([&] { return Stopped; }, deadline);
}

void PtyProgram::Send(const std::string& bytes) { WriteAll(Master, bytes); }

// The key's encoding lands in Replies and depends on modes the program has set: Up is ESC [ A, or
// ESC O A with application cursor keys.
void PtyProgram::SendKey(int key, VTermModifier mod) {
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

// After exit(3) this gives 3 and TermSignal() 0; after SIGKILL, -1 and 9; while the program still
// runs, -1 and 0.
int PtyProgram::ExitCode() const { return Exited && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1; }

int PtyProgram::TermSignal() const { return Exited && WIFSIGNALED(Status) ? WTERMSIG(Status) : 0; }

// Line speeds and the line discipline are left out of the comparison.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
