// A program under measurement: its own pseudo-terminal, the emulator fed with its output,
// and waiting for a quiet point (the screen shows what is expected and the output has
// stopped for a while) with a deadline.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/keystrokes/snapshot.h"
#include "tests/pty/pty.h"
#include "tests/pty/vtview.h"

struct Session {
  pid_t Pid = -1;
  int Master = -1;          // our side of the pseudo-terminal, non-blocking
  int PidFd = -1;           // readable when the child has ended (-1: not available)
  int64_t ExecNs = 0;       // monotonic clock just before execve, taken in the child
  bool Reaped = false;      // Status and Usage hold the child's end
  int Status = 0;           // wait status
  rusage Usage{};           // the child's resource usage (wait4)
  VtView Screen{SnapRows, SnapCols};
  size_t Bytes = 0;         // every byte the program wrote so far
  std::string Output;       // those bytes, kept to show what an action sent
  int64_t LastByteNs = 0;   // when bytes last came (monotonic)
  bool Closed = false;      // the program has closed the terminal

  Session() = default;
  ~Session();  // a child still running is killed and reaped
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Starts argv[0] (a path) in a new 80x25 pseudo-terminal, in dir, with exactly env.
// False, with the reason in err, when it cannot be started.
bool StartSession(Session& s, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& dir, std::string& err);

// What the emulator shows now.
Snapshot Snap(const VtView& v);

using ScreenTest = std::function<bool(const Snapshot&)>;

// Reads until `expected` holds for the screen and then nothing comes for idleMs. False
// when deadlineMs pass first or the terminal is closed.
bool Settle(Session& s, const ScreenTest& expected, int idleMs, int deadlineMs);

void SendBytes(Session& s, const std::string& bytes);

// Waits up to timeoutMs for the child to end, reading (and dropping) its output meanwhile.
bool ReapWithin(Session& s, int timeoutMs);
