/*
 * Runs one child on its own pseudo-terminal and keeps its output, screen and timing in a Session.
 * StartSession must succeed first; Settle then moves bytes from the master into the emulator and
 * the counters, and SendBytes goes the other way. ReapWithin collects the exit status and usage at
 * the end, and the destructor cleans up whatever was not reaped.
 */
#include "bench/keystrokes/session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The wait after the kill leaves no zombie; Reaped guards against signalling a pid the system may
// have given to another process.
Session::~Session() {
  if (Pid > 0 && !Reaped) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
  }
  if (Master >= 0) close(Master);
  if (PidFd >= 0) close(PidFd);
}

bool StartSession(Session& s, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& dir, std::string& err) {
  int slave = -1;
  if (!OpenPty(SnapRows, SnapCols, s.Master, slave, err)) return false;
  s.Pid = SpawnOnPty(slave, argv, env, dir, err, &s.ExecNs);
  // Only the child holds the slave now: its end shows as the master's end of input.
  close(slave);
  if (s.Pid < 0) return false;
  fcntl(s.Master, F_SETFL, fcntl(s.Master, F_GETFL) | O_NONBLOCK);
  // When the call fails this stays -1, and ReapWithin falls back to short polls.
  s.PidFd = static_cast<int>(syscall(SYS_pidfd_open, s.Pid, 0));
  return true;
}

Snapshot Snap(const VtView& v) {
  Snapshot s;
  for (int row = 0; row < SnapRows; ++row)
    for (int col = 0; col < SnapCols; ++col) {
      SnapCell& out = CellAt(s, col, row);
      out.Glyph = v.CellGlyph(col, row);
      v.CellRgb(col, row, out.Fg, out.Bg);
    }
  v.Cursor(s.CursorCol, s.CursorRow);
  v.PenRgb(s.PenFg, s.PenBg);
  return s;
}

bool Settle(Session& s, const ScreenTest& expected, int idleMs, int deadlineMs) {
  const int64_t start = NowNs(), deadline = start + int64_t{deadlineMs} * 1000000;
  bool shown = expected(Snap(s.Screen));
  for (;;) {
    const int64_t now = NowNs();
    if (now >= deadline) return false;
    int64_t waitNs = deadline - now;
    if (shown) {
      // Quiet is counted from this call at the earliest. The last byte of an earlier action is
      // already older than idleMs, so without this an expectation that holds at once would pass
      // before the program had answered.
      const int64_t quietFrom = s.LastByteNs > start ? s.LastByteNs : start;
      const int64_t quietLeft = quietFrom + int64_t{idleMs} * 1000000 - now;
      if (quietLeft <= 0) return true;
      if (quietLeft < waitNs) waitNs = quietLeft;
    }
    std::string chunk;
    // Rounded up to whole milliseconds: 0.3 ms left becomes 1, where rounding down would give 0
    // and spin.
    const long n = ReadAvailable(s.Master, chunk, static_cast<int>((waitNs + 999999) / 1000000));
    if (n > 0) {
      s.LastByteNs = NowNs();
      s.Bytes += chunk.size();
      s.Output += chunk;
      s.Screen.Feed(chunk);
      // Answers to terminal queries go back at once, since the program may wait for them, and are
      // cleared so that none is sent twice.
      if (!s.Screen.Replies.empty()) {
        WriteAll(s.Master, s.Screen.Replies);
        s.Screen.Replies.clear();
      }
      // Tested anew after every chunk, so a screen that passed can fail again while drawing goes
      // on.
      shown = expected(Snap(s.Screen));
    } else if (n < 0) {
      s.Closed = true;
      return false;
    }
  }
}

void SendBytes(Session& s, const std::string& bytes) { WriteAll(s.Master, bytes); }

bool ReapWithin(Session& s, int timeoutMs) {
  if (s.Reaped) return true;
  const int64_t deadline = NowNs() + int64_t{timeoutMs} * 1000000;
  bool masterOpen = true;
  std::string drop;
  for (;;) {
    pid_t r = wait4(s.Pid, &s.Status, WNOHANG, &s.Usage);
    if (r == s.Pid) {
      s.Reaped = true;
      return true;
    }
    const int64_t left = (deadline - NowNs()) / 1000000;
    if (left <= 0) return false;
    // Without a pid descriptor, look again every few milliseconds.
    const int wait = static_cast<int>(s.PidFd >= 0 ? left : (left < 5 ? left : 5));
    // poll skips negative descriptors, so a closed master or a missing pid descriptor needs no
    // case of its own.
    pollfd pf[2] = {{masterOpen ? s.Master : -1, POLLIN, 0}, {s.PidFd, POLLIN, 0}};
    int n = poll(pf, 2, wait);
    if (n > 0 && masterOpen && (pf[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      drop.clear();
      // Draining keeps the child from blocking on a full terminal buffer before it can exit. After
      // a hang-up the master would be ready at every poll, so it is dropped.
      if (ReadAvailable(s.Master, drop, 0) < 0 || (pf[0].revents & POLLHUP)) masterOpen = false;
    }
  }
}
