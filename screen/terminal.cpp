// The terminal layer: raw mode, the alternate screen, presenting the cells, key bytes in,
// and giving the terminal back on every way out (normal end, fatal stop, signals).
#include "screen/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/cp437.h"
#include "screen/halt.h"
#include "screen/terminal_internal.h"

TermState Term = [] {
  TermState t{};
  t.InFd = t.OutFd = -1;
  t.Colours = 16;
  t.Utf8 = true;
  t.Cols = ScreenColumns;
  t.Rows = ScreenRows;
  t.Caps = {true, true, {}, true, true, "\x1b[?1049h", "\x1b[?1049l"};
  t.ViewTop = 0;
  t.ViewRows = ScreenRows;
  t.Pen = -1;
  t.AtCol = t.AtRow = -1;
  t.WakeRead = t.WakeWrite = -1;
  InitKeyDecoder(t.Decoder);
  return t;
}();

namespace {

// Taking and giving back the terminal; the handlers write these as they are.
constexpr char EnterSeq[] = "\x1b[?1049h\x1b[?7l";
constexpr char LeaveSeq[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Set while the terminal is ours, read by the signal handlers.
volatile sig_atomic_t Active = 0;

constexpr int FatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int OtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 1000);
    } else {
      return;  // the terminal is gone; nothing more can be shown
    }
  }
}

// Async-signal-safe: puts the terminal back as it was found.
void GiveBack() {
  ssize_t ignored = write(Term.OutFd, LeaveSeq, sizeof LeaveSeq - 1);
  (void)ignored;
  tcsetattr(Term.InFd, TCSANOW, &Term.Saved);
}

void Wake(char why) {
  if (Term.WakeWrite >= 0) {
    ssize_t ignored = write(Term.WakeWrite, &why, 1);
    (void)ignored;
  }
}

void OnFatalSignal(int sig) {
  if (Active) {
    Active = 0;
    GiveBack();
  }
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnStop(int) {
  int saved = errno;
  if (Active) GiveBack();
  // SIGSTOP, not SIGTSTP: a stop signal's default action is dropped in an orphaned
  // process group, and the terminal must not stay given back while we run on.
  raise(SIGSTOP);
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  if (Active) {
    tcsetattr(Term.InFd, TCSANOW, &Term.Raw);
    ssize_t ignored = write(Term.OutFd, EnterSeq, sizeof EnterSeq - 1);
    (void)ignored;
    Wake('c');
  }
  errno = saved;
}

void OnResize(int) {
  int saved = errno;
  Wake('w');
  errno = saved;
}

void Install(int sig, void (*fn)(int)) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void QuerySize() {
  winsize ws{};
  if (ioctl(Term.OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    Term.Cols = ws.ws_col;
    Term.Rows = ws.ws_row;
  }
}

// Handles what the signal handlers left in the self-pipe: a resize or a return from a stop.
void TakeWakeups() {
  char buf[64];
  bool any = false;
  while (read(Term.WakeRead, buf, sizeof buf) > 0) any = true;
  if (!any) return;
  QuerySize();
  Term.ShownValid = false;
  Term.NoticeShown = false;
}

bool TooSmall() { return Term.Cols < ScreenColumns || Term.Rows < ScreenRows; }

void LeaveAtExit() { TermFinish(); }

// The locale the environment asks for (LC_ALL, then LC_CTYPE, then LANG) names UTF-8.
bool NamesUtf8Locale() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string name(v);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace

void TermStart() {
  if (Term.Real) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s: standard input and output must be a terminal.\n", program_invocation_short_name);
    Halt(1);
  }
  Term.InFd = STDIN_FILENO;
  Term.OutFd = STDOUT_FILENO;

  // The character set of the user's locale decides UTF-8 or the ASCII stand-ins.
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "")) {
    Term.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  } else {
    // The locale named is not installed here (common over SSH): its name still says
    // what the user's terminal speaks.
    Term.Utf8 = NamesUtf8Locale();
  }
  std::setlocale(LC_CTYPE, before.c_str());
  Term.Colours = QueryColourCount(Term.OutFd, Term.EraseInColour);

  tcgetattr(Term.InFd, &Term.Saved);
  Term.Raw = Term.Saved;
  Term.Raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  Term.Raw.c_oflag &= ~OPOST;
  Term.Raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  Term.Raw.c_cflag &= ~(CSIZE | PARENB);
  Term.Raw.c_cflag |= CS8;
  Term.Raw.c_cc[VMIN] = 1;
  Term.Raw.c_cc[VTIME] = 0;

  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    Term.WakeRead = fds[0];
    Term.WakeWrite = fds[1];
  }
  QuerySize();
  Term.ShownValid = false;
  Term.NoticeShown = false;
  Term.Real = true;

  for (int s : FatalSignals) Install(s, OnFatalSignal);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  std::atexit(LeaveAtExit);

  tcsetattr(Term.InFd, TCSADRAIN, &Term.Raw);
  WriteAll(Term.OutFd, EnterSeq, sizeof EnterSeq - 1);
  Active = 1;
}

bool TermIsReal() { return Term.Real; }

void TermSetRendering(int colours, bool utf8, bool eraseInColour) {
  Term.Colours = colours;
  Term.Utf8 = utf8;
  Term.EraseInColour = eraseInColour;
  Term.Cols = ScreenColumns;
  Term.Rows = ScreenRows;
}

void TermInvalidate() { Term.ShownValid = false; }

void TermPresentTo(std::string& out) { RenderFrame(out); }

void TermPresent() {
  if (!Term.Real) return;
  if (Term.WakeRead >= 0) TakeWakeups();
  Term.Frame.clear();
  if (TooSmall()) {
    if (Term.NoticeShown) return;
    RenderSmallNotice(Term.Frame);
  } else {
    Term.NoticeShown = false;
    RenderFrame(Term.Frame);
  }
  if (!Term.Frame.empty()) WriteAll(Term.OutFd, Term.Frame.data(), Term.Frame.size());
}

void TermSetCursor(int column, int row) {
  Term.WantCol = column;
  Term.WantRow = row;
}

void TermCursor(int& column, int& row) {
  column = Term.WantCol;
  row = Term.WantRow;
}

void TermBell() { Term.Bell = true; }

size_t TermFetchKeys(KeyPress* out, size_t max, int timeoutMs) {
  if (!Term.Real || max == 0) return 0;
  if (timeoutMs != 0) TermPresent();
  const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    if (!Term.Ready.empty()) {
      size_t n = Term.Ready.size() < max ? Term.Ready.size() : max;
      for (size_t i = 0; i < n; ++i) out[i] = Term.Ready[i];
      Term.Ready.erase(Term.Ready.begin(), Term.Ready.begin() + static_cast<std::ptrdiff_t>(n));
      return n;
    }
    int64_t now = NowMs();
    int wait = timeoutMs < 0 ? -1 : static_cast<int>(deadline > now ? deadline - now : 0);
    int escWait = KeyDecodeWaitMs(Term.Decoder, now);
    if (escWait >= 0 && (wait < 0 || escWait < wait)) wait = escWait;

    pollfd pf[2] = {{Term.InFd, POLLIN, 0}, {Term.WakeRead, POLLIN, 0}};
    int r = poll(pf, Term.WakeRead >= 0 ? 2 : 1, wait);
    now = NowMs();
    if (r > 0 && (pf[1].revents & POLLIN)) TermPresent();  // resize or back from a stop: repaint
    if (r > 0 && (pf[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      uint8_t buf[256];
      ssize_t n = read(Term.InFd, buf, sizeof buf);
      if (n > 0) {
        DecodeKeyBytes(Term.Decoder, buf, static_cast<size_t>(n), now, Term.Ready);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        raise(SIGHUP);  // the terminal has gone: end as a hang-up does
      }
    }
    if (KeyDecodeWaitMs(Term.Decoder, now) == 0) DecodeKeyTimeout(Term.Decoder, now, Term.Ready);
    if (!Term.Ready.empty()) continue;
    if (timeoutMs == 0 || (timeoutMs > 0 && now >= deadline)) return 0;
  }
}

void TermFinish() {
  if (!Term.Real) return;
  if (!TooSmall()) TermPresent();
  Active = 0;
  WriteAll(Term.OutFd, LeaveSeq, sizeof LeaveSeq - 1);
  tcsetattr(Term.InFd, TCSADRAIN, &Term.Saved);
  Term.Real = false;
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int s : FatalSignals) sigaction(s, &sa, nullptr);
  for (int s : OtherSignals) sigaction(s, &sa, nullptr);

  // The final screen's text stays readable on the primary screen: its rows up to the
  // last one with text, trailing blanks cut, plain.
  int last = -1;
  for (int row = 0; row < ScreenRows; ++row)
    for (int col = 0; col < ScreenColumns; ++col)
      if (CellChar(col, row) != 0x20 && CellChar(col, row) != 0x00) last = row;
  std::string text;
  for (int row = 0; row <= last; ++row) {
    int end = ScreenColumns;
    while (end > 0 && (CellChar(end - 1, row) == 0x20 || CellChar(end - 1, row) == 0x00)) --end;
    for (int col = 0; col < end; ++col) {
      char b[4];
      uint8_t ch = CellChar(col, row);
      if (Term.Utf8)
        text.append(b, Cp437Utf8(ch, b));
      else
        text += Cp437Ascii(ch);
    }
    text += "\r\n";
  }
  WriteAll(Term.OutFd, text.data(), text.size());
}
