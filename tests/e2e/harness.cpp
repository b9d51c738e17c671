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
#include "tests/support/utf8.h"

extern char** environ;

namespace {

int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* v = static_cast<VtView*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) v->AltScreen = val->boolean != 0;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<VtView*>(user)->Bells;
  return 1;
}

void OnOutput(const char* s, size_t len, void* user) { static_cast<VtView*>(user)->Replies.append(s, len); }

const VTermScreenCallbacks& Callbacks() {
  static VTermScreenCallbacks cb = [] {
    VTermScreenCallbacks c{};
    c.settermprop = OnTermProp;
    c.bell = OnBell;
    return c;
  }();
  return cb;
}

int ColourIndex(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // an RGB colour: not one we ever send
}

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 100);
    } else if (!(w < 0 && errno == EINTR)) {
      return;
    }
  }
}

// Environment for a child: ours without terminal and locale settings, then the given ones.
std::vector<std::string> ChildEnv(const PtyOptions& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string s = *e;
    if (s.rfind("TERM=", 0) == 0 || s.rfind("LANG=", 0) == 0 || s.rfind("LC_", 0) == 0 ||
        s.rfind("COLUMNS=", 0) == 0 || s.rfind("LINES=", 0) == 0)
      continue;
    env.push_back(s);
  }
  env.push_back("TERM=" + o.Term);
  env.push_back("LANG=" + o.Lang);
  for (const auto& e : o.Env) env.push_back(e);
  return env;
}

// In the child, after fork: clean signal state, no core files, then exec.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& cwd) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  rlimit nocore{0, 0};
  setrlimit(RLIMIT_CORE, &nocore);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  execve(a[0], a.data(), e.data());
  _exit(127);
}

}  // namespace

VtView::VtView(int rows, int cols) : Rows(rows), Cols(cols) {
  Vt = vterm_new(rows, cols);
  vterm_set_utf8(Vt, 1);
  Screen = vterm_obtain_screen(Vt);
  vterm_screen_enable_altscreen(Screen, 1);
  vterm_screen_set_callbacks(Screen, &Callbacks(), this);
  vterm_output_set_callback(Vt, OnOutput, this);
  vterm_screen_reset(Screen, 1);
}

VtView::~VtView() { vterm_free(Vt); }

void VtView::Feed(const std::string& bytes) {
  if (!bytes.empty()) vterm_input_write(Vt, bytes.data(), bytes.size());
}

void VtView::Resize(int rows, int cols) {
  Rows = rows;
  Cols = cols;
  vterm_set_size(Vt, rows, cols);
}

std::string VtView::CellText(int col, int row) const {
  VTermScreenCell cell{};
  VTermPos pos{row, col};
  if (!vterm_screen_get_cell(Screen, pos, &cell) || cell.chars[0] == 0) return " ";
  std::string s;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(s, cell.chars[i]);
  return s;
}

int VtView::CellFg(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  return ColourIndex(cell.fg, true);
}

int VtView::CellBg(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  return ColourIndex(cell.bg, false);
}

bool VtView::CellBold(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  return cell.attrs.bold != 0;
}

std::string VtView::RowText(int row) const {
  std::string s;
  for (int c = 0; c < Cols; ++c) s += CellText(c, row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool VtView::Contains(const std::string& utf8) const {
  for (int r = 0; r < Rows; ++r)
    if (RowText(r).find(utf8) != std::string::npos) return true;
  return false;
}

std::string VtView::Dump() const {
  std::string s;
  for (int r = 0; r < Rows; ++r) s += "|" + RowText(r) + "\n";
  return s;
}

void VtView::Cursor(int& col, int& row) const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
  col = pos.col;
  row = pos.row;
}

PtyProgram::~PtyProgram() {
  if (Pid > 0 && !Exited) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
  }
  if (Master >= 0) close(Master);
  if (Slave >= 0) close(Slave);
}

PtyProgram::PtyProgram() : View(25, 80) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&Master, &Slave, nullptr, nullptr, &ws) != 0) {
    Error = std::string("openpty: ") + std::strerror(errno);
    Master = Slave = -1;
    return;
  }
  fcntl(Master, F_SETFD, FD_CLOEXEC);
  fcntl(Slave, F_SETFD, FD_CLOEXEC);
  tcgetattr(Slave, &Initial);
}

bool PtyProgram::Start(const PtyOptions& o) {
  if (Master < 0) return false;  // Error says why
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(o.Rows);
  ws.ws_col = static_cast<unsigned short>(o.Cols);
  ioctl(Master, TIOCSWINSZ, &ws);
  View.Resize(o.Rows, o.Cols);
  std::vector<std::string> env = ChildEnv(o);
  Pid = fork();
  if (Pid < 0) {
    Error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (Pid == 0) {
    setsid();
    ioctl(Slave, TIOCSCTTY, 0);
    dup2(Slave, 0);
    dup2(Slave, 1);
    dup2(Slave, 2);
    ExecChild(o.Argv, env, o.Cwd);
  }
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtyProgram::Pump(int ms) {
  pollfd pf{Master, POLLIN, 0};
  if (poll(&pf, 1, ms) > 0) {
    char buf[8192];
    for (;;) {
      ssize_t n = read(Master, buf, sizeof buf);
      if (n <= 0) break;
      std::string got(buf, static_cast<size_t>(n));
      Output += got;
      View.Feed(got);
    }
  }
  if (!View.Replies.empty()) {
    WriteAll(Master, View.Replies);
    View.Replies.clear();
  }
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
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(Master, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
}

void PtyProgram::Signal(int sig) {
  if (Pid > 0 && !Exited) kill(Pid, sig);
}

termios PtyProgram::Modes() const {
  termios t{};
  tcgetattr(Slave, &t);
  return t;
}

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
    setsid();
    if (stdinTty) ioctl(in, TIOCSCTTY, 0);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (ptyMaster >= 0) close(ptyMaster);
    ExecChild(argv, env, "");
  }
  close(out[1]);
  close(err[1]);
  close(in);
  pollfd pf[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < end) {
    if (poll(pf, 2, 100) <= 0) continue;
    for (auto& p : pf) {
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
    if (open > 0) kill(pid, SIGKILL);
    waitpid(pid, &run.Status, 0);
  }
  if (ptyMaster >= 0) close(ptyMaster);
  return run;
}
