// A program under measurement: its pseudo-terminal, the emulator fed with its output,
// and waiting for a quiet point (the screen shows what is expected and the output has
// stopped for a while) with a deadline.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "bench/keystrokes/pty.h"
#include "bench/keystrokes/vtscreen.h"

struct Session {
  PtyChild Child;
  VtScreen Screen;
  size_t Bytes = 0;         // every byte the program wrote so far
  std::string Output;       // those bytes, kept to show what an action sent
  int64_t LastByteNs = 0;   // when bytes last came (monotonic)
  bool Closed = false;      // the program has closed the terminal

  Session() { Screen.ReplyFd = -1; }
};

using ScreenTest = std::function<bool(const Snapshot&)>;

// Reads until `expected` holds for the screen and then nothing comes for idleMs. False
// when deadlineMs pass first or the terminal is closed.
bool Settle(Session& s, const ScreenTest& expected, int idleMs, int deadlineMs);
