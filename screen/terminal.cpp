// The terminal layer: raw mode, the alternate screen, presenting the cells, key bytes in,
// and giving the terminal back on every way out (normal end, fatal stop, signals).
#include "screen/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "base/halt.h"
#include "base/keysource.h"
#include "screen/terminal_internal.h"

// Zero as the program starts; the fields that are not zero are set one by one, so that the
// start writes only the pages they lie in (a whole record built and copied wrote all 14 kB,
// twice).
TermState Term;

namespace {

const bool TermSet = [] {
  Term.InFd = Term.OutFd = -1;
  Term.Colours = 16;
  Term.Utf8 = true;
  Term.Cols = ScreenColumns;
  Term.Rows = ScreenRows;
  Term.Caps = {true, {}, true, true, "\x1b[?1049h", "\x1b[?1049l", false};
  Term.ViewRows = ScreenRows;
  Term.Clear = "\x1b[H\x1b[2J";
  Term.Render.Pen = -1;
  Term.Render.AtCol = Term.Render.AtRow = -1;
  Term.WakeRead = Term.WakeWrite = -1;
  InitKeyDecoder(Term.Decoder);
  return true;
}();

// The modes taken with the terminal besides its alternate screen: no auto-wrap at the
// right margin, and pastes bracketed so that the key decoder can tell them from typing.
// Giving back undoes exactly these, and resets the colours that frames set.
constexpr char EnterModes[] = "\x1b[?7l\x1b[?2004h";
constexpr char LeaveModes[] = "\x1b[0m\x1b[?2004l\x1b[?7h";

// Set while the terminal is ours (TermStart has taken it), read by the signal handlers.
volatile sig_atomic_t Active = 0;
// Set once the modes have gone out: they go with the first frame, in the same write.
volatile sig_atomic_t Entered = 0;
// Set by the handlers that wrote to the self-pipe: only then is there anything to read.
volatile sig_atomic_t Woken = 0;
// Run once after the next present (TermAfterNextFrame); null when nothing waits.
void (*AfterFrame)() = nullptr;

// Every signal whose default action ends the process (real-time ones aside, see
// ForEachEndingSignal): the terminal is given back, then the signal ends the process.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                 SIGABRT, SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE, SIGXCPU, SIGXFSZ, SIGPROF,
                                 SIGVTALRM, SIGSYS, SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT};

template <typename Fn>
void ForEachEndingSignal(Fn fn) {
  for (int s : EndingSignals) fn(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) fn(s);
}

// The entry has an alternate screen, which the terminal is taken with.
bool AltScreen() { return !Term.Caps.EnterAlt.empty(); }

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
  if (Entered) WriteAll(Term.OutFd, Term.LeaveBytes.data(), Term.LeaveBytes.size());
  tcsetattr(Term.InFd, TCSANOW, &Term.Saved);
}

// Async-signal-safe: the terminal's foreground is this process's group, or the terminal
// has no job control over us (it is not our controlling terminal).
bool InForeground() {
  const pid_t group = tcgetpgrp(Term.InFd);
  return group < 0 || group == getpgrp();
}

void Wake(char why) {
  Woken = 1;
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

// SIGTSTP, SIGTTIN and SIGTTOU: the terminal is given back, then the process stops. In
// the background the terminal is the shell's: nothing is written to it, no mode is set.
void OnStop(int) {
  int saved = errno;
  if (Active && InForeground()) GiveBack();
  // SIGSTOP, not the signal itself: a stop signal's default action is dropped in an
  // orphaned process group, and the terminal must not stay given back while we run on.
  raise(SIGSTOP);
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  if (Active && InForeground()) {
    tcsetattr(Term.InFd, TCSANOW, &Term.Raw);
    if (Entered) WriteAll(Term.OutFd, Term.EnterBytes.data(), Term.EnterBytes.size());
    Wake('c');
  } else if (Active) {
    // Continued in the background (bg): a full-screen program cannot go on there, and
    // taking the terminal would upset the shell's. It stops again at once and takes the
    // terminal when continued in the foreground (the SIGCONT of fg, after this returns).
    raise(SIGSTOP);
  }
  errno = saved;
}

void OnResize(int) {
  int saved = errno;
  Wake('w');
  errno = saved;
}

// Catches sig, keeping the handler found, in one call. With keepIgnored a signal ignored
// from the start stays ignored (nohup, a shell without job control): it cannot end or
// stop the process, and catching it would make it do so; its handler is put back. The
// caller blocks the signals meanwhile: one that came in between is then discarded when
// SIG_IGN is put back, as it would have been, rather than caught.
// With maskStops the stop signals wait while one of them is handled, so that a second
// one cannot come between the giving back and the stop.
void Install(int sig, void (*fn)(int), bool keepIgnored, bool maskStops = false) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  if (maskStops)
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  if (sigaction(sig, &sa, &Term.Previous[sig]) != 0) return;
  if (keepIgnored && Term.Previous[sig].sa_handler == SIG_IGN) {
    sigaction(sig, &Term.Previous[sig], nullptr);
    return;
  }
  Term.Caught[sig] = true;
}

// Puts back every handler found at start.
void UninstallAll() {
  for (int s = 1; s < NSIG; ++s)
    if (Term.Caught[s]) {
      sigaction(s, &Term.Previous[s], nullptr);
      Term.Caught[s] = false;
    }
}

// The bytes that take and give back the terminal, whole whatever the entry's length,
// built once before the signal handlers go in: they only read them, and allocate nothing.
void BuildModeBytes() {
  Term.EnterBytes = AltScreen() ? Term.Caps.EnterAlt : std::string();
  Term.EnterBytes += EnterModes;
  Term.LeaveBytes = LeaveModes;
  if (AltScreen()) Term.LeaveBytes += Term.Caps.LeaveAlt;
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
  Woken = 0;
  char buf[64];
  while (read(Term.WakeRead, buf, sizeof buf) > 0) {
  }
  QuerySize();
  Term.Render.ShownValid = false;
  Term.NoticeShown = false;
}

// The least the editor can be shown on: every row it uses while it runs (row 25 is
// used only by start-up messages that run to the bottom).
constexpr int MinRows = ScreenRows - 1;

bool TooSmall() { return Term.Cols < ScreenColumns || Term.Rows < MinRows; }

// Something shows in screen row `row`: a glyph, or a background that is not black.
bool RowHoldsSomething(int row) {
  for (int col = 0; col < ScreenColumns; ++col) {
    const uint8_t ch = CellChar(col, row), at = CellAttr(col, row);
    if (((at >> 4) & 7) != 0 || (ch != 0x20 && ch != 0x00 && (at & 15) != 0)) return true;
  }
  return false;
}

// The screen rows the terminal shows: all 25, or on a terminal of 24 rows rows 1 to 24,
// unless row 25 is in use (holds something, or the cursor), when the 24 rows that hold
// the cursor are shown. A change of view repaints whole.
void ChooseView() {
  int top = 0, rows = ScreenRows;
  if (Term.Rows < ScreenRows) {
    rows = MinRows;
    const int cursor = Cues.CursorRow;
    if (cursor != 0 && (cursor >= ScreenRows - 1 || RowHoldsSomething(ScreenRows - 1))) top = 1;
  }
  if (top != Term.ViewTop || rows != Term.ViewRows) {
    Term.ViewTop = top;
    Term.ViewRows = rows;
    Term.Render.ShownValid = false;
  }
}

// The notice for a terminal below the least size: two lines that fit a 40x10 window,
// saying what is needed and that keys do nothing now except Ctrl+C.
void AppendNotice(std::string& out) {
  out += "\x1b[0m";
  out += Term.Clear;
  out += "Too small: needs 80x24, this is ";
  AppendNumber(out, Term.Cols);
  out += 'x';
  AppendNumber(out, Term.Rows);
  out += '.';
  AppendCursorTo(out, 0, 1);
  out += "Keys are ignored; Ctrl+C quits unsaved.";
  Term.Render.Pen = -1;
  Term.Render.AtCol = Term.Render.AtRow = -1;
  Term.Render.ShownValid = false;
  Term.NoticeShown = true;
}

// Keys that come while the screen cannot be seen are dropped, unfinished sequences too,
// so that nothing typed blind acts later; Ctrl+C ends the run without saving.
void DropUnseenKeys() {
  for (const KeyPress& k : Term.Ready)
    if (k.Char == 3) {
      Term.Unseen = true;  // nothing of the screen goes to the primary screen either
      Halt(ExitInterrupted);
    }
  Term.Ready.clear();
  InitKeyDecoder(Term.Decoder);
}

// The last screen row on view that holds text, or ViewTop - 1.
int LastTextRow() {
  for (int row = Term.ViewTop + Term.ViewRows - 1; row >= Term.ViewTop; --row)
    for (int col = 0; col < ScreenColumns; ++col)
      if (CellChar(col, row) != 0x20 && CellChar(col, row) != 0x00) return row;
  return Term.ViewTop - 1;
}

// The rows of the final screen that are on view, up to the last one with text, trailing
// blanks cut, plain; as text lines for the primary screen.
std::string FinalText() {
  std::string text;
  for (int row = Term.ViewTop, last = LastTextRow(); row <= last; ++row) {
    int stop = ScreenColumns;
    while (stop > 0 && (CellChar(stop - 1, row) == 0x20 || CellChar(stop - 1, row) == 0x00)) --stop;
    for (int col = 0; col < stop; ++col) {
      char b[4];
      uint8_t ch = CellChar(col, row);
      if (Term.Utf8)
        text.append(b, Cp437Utf8(ch, b));
      else
        text += Cp437Ascii(ch);
    }
    text += "\r\n";
  }
  return text;
}

// The modes that take the terminal, at the front of the first write, when not yet sent.
void TakeTerminalBytes(std::string& out) {
  if (Entered) return;
  out += Term.EnterBytes;
  Entered = 1;
}

}  // namespace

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

namespace {

bool StartTerminal(bool mayDecline) {
  if (Active) return true;
  const char* me = program_invocation_short_name;
  Term.InFd = STDIN_FILENO;
  Term.OutFd = STDOUT_FILENO;
  // The modes are read before anything else: a descriptor that is no terminal, or one
  // that has hung up, ends the run here with its reason.
  if (tcgetattr(Term.InFd, &Term.Saved) != 0 || !isatty(Term.OutFd)) {
    if (errno == ENOTTY || errno == EINVAL || errno == EBADF)
      std::fprintf(stderr, "%s: standard input and output must be a terminal.\n", me);
    else
      std::fprintf(stderr, "%s: cannot read the terminal's settings: %s.\n", me, std::strerror(errno));
    Halt(ExitNoTerminal);
  }
  std::string why;
  if (!QueryTerminal(why)) {
    if (mayDecline && Term.Caps.Known && Term.Caps.Cup.empty()) return false;
    std::fprintf(stderr, "%s: %s\n", me, why.c_str());
    Halt(ExitNoTerminal);
  }
  // The character set that the locale names decides UTF-8 or the ASCII stand-ins; the
  // locale itself is not loaded (the conversion has its own tables).
  Term.Utf8 = NamesUtf8Locale();
  BuildModeBytes();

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
  Term.Render.ShownValid = false;
  Term.NoticeShown = false;

  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  ForEachEndingSignal([](int s) { Install(s, OnFatalSignal, true); });
  for (int s : {SIGTSTP, SIGTTIN, SIGTTOU}) Install(s, OnStop, true, true);
  Install(SIGCONT, OnContinue, false);
  Install(SIGWINCH, OnResize, false);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  std::atexit(TermFinish);

  // The modes go out with the first frame (TakeTerminalBytes).
  tcsetattr(Term.InFd, TCSADRAIN, &Term.Raw);
  Entered = 0;
  Active = 1;
  // From now on the keyboard reads this terminal, and the end of the process gives it back.
  KeySource = &TermFetchKeys;
  HaltFinish = &TermFinish;
  return true;
}

}  // namespace

void TermStart() { StartTerminal(false); }

bool TermStartFullScreen() { return StartTerminal(true); }

bool TermIsReal() { return Active; }

void TermSetRendering(int colours, bool utf8, bool eraseInColour) {
  Term.Colours = colours;
  Term.Utf8 = utf8;
  Term.EraseInColour = eraseInColour;
  Term.Cols = ScreenColumns;
  Term.Rows = ScreenRows;
  Term.ViewTop = 0;
  Term.ViewRows = ScreenRows;
}

void TermInvalidate() { Term.Render.ShownValid = false; }

void TermPresentTo(std::string& out) { RenderFrame(Term.Render, out); }

void TermPresent() {
  if (!Active) return;
  if (Woken) TakeWakeups();
  Term.Frame.clear();
  // Room for a whole page at once (the first frame is some 2 kB): the frame is not grown
  // piece by piece.
  if (Term.Frame.capacity() < 4096) Term.Frame.reserve(4096);
  TakeTerminalBytes(Term.Frame);
  if (TooSmall()) {
    if (!Term.NoticeShown) AppendNotice(Term.Frame);  // once: it stays until the size changes
  } else {
    Term.NoticeShown = false;
    ChooseView();
    RenderFrame(Term.Render, Term.Frame);
  }
  if (!Term.Frame.empty()) WriteAll(Term.OutFd, Term.Frame.data(), Term.Frame.size());
  if (void (*fn)() = AfterFrame) {
    AfterFrame = nullptr;
    fn();
  }
}

void TermAfterNextFrame(void (*fn)()) { AfterFrame = fn; }

void TermSetCursor(int column, int row) {
  Cues.CursorCol = column;
  Cues.CursorRow = row;
}

void TermCursor(int& column, int& row) {
  column = Cues.CursorCol;
  row = Cues.CursorRow;
}

size_t TermFetchKeys(KeyPress* out, size_t max, int timeoutMs) {
  if (!Active || max == 0) return 0;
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
        // The terminal has gone (a hang-up, whatever the signal mask says): end the run.
        Halt(ExitNoTerminal);
      }
    }
    if (KeyDecodeWaitMs(Term.Decoder, now) == 0) DecodeKeyTimeout(Term.Decoder, now, Term.Ready);
    if (TooSmall()) DropUnseenKeys();
    if (!Term.Ready.empty()) continue;
    if (timeoutMs == 0 || (timeoutMs > 0 && now >= deadline)) return 0;
  }
}

void TermFinish() {
  if (!Active) return;
  if (Woken) TakeWakeups();
  // Leaving the alternate screen brings back what was there before: the final screen
  // is then written as text lines below it, not painted. Without an alternate screen
  // the final screen is painted and stays, the cursor on the line below its text.
  const bool paint = !AltScreen() && !TooSmall();
  if (TooSmall()) {
    Term.ViewTop = 0;  // nothing was on view: every row goes to the primary screen
    Term.ViewRows = ScreenRows;
  } else {
    ChooseView();
  }
  std::string out;
  TakeTerminalBytes(out);  // the bytes sent are those of a run that showed a frame
  bool lineBelow = false;
  if (paint) {
    const int last = LastTextRow(), bottom = Term.ViewTop + Term.ViewRows - 1;
    lineBelow = last >= bottom;
    TermSetCursor(0, lineBelow ? bottom : last + 1);
    RenderFrame(Term.Render, out);
  } else if (!AltScreen()) {
    out += "\x1b[0m";
    out += Term.Clear;  // the notice goes
  }
  out += Term.LeaveBytes;
  if (lineBelow) out += "\r\n";
  if (!paint && !Term.Unseen) out += FinalText();
  WriteAll(Term.OutFd, out.data(), out.size());
  tcsetattr(Term.InFd, TCSADRAIN, &Term.Saved);
  Active = 0;
  UninstallAll();
}
