// A small program for the end-to-end tests of the terminal layer: it fills the screen
// with a known picture and waits for keys.
//   termdemo glyphs        all 256 codes, 64 to a row on rows 0-3
//   termdemo colours       attribute bg*16+fg at column fg, row bg, as letter 'A'+fg
//   termdemo cursor C R    a picture with the cursor at column C, row R
//   termdemo pattern       row r all letter 'A'+r in attribute (r%7+1)*16+15
//   termdemo fatal         "Too many opened windows" once a key comes, exit code 1
//   termdemo handlers      the pattern, with handlers of its own on SIGUSR1, SIGTERM and
//                          SIGWINCH set before the terminal is taken; q ends the terminal
//                          and prints "handlers kept" if they are back, else "handlers lost"
//   termdemo blockhup PROGRAM ARGS...    runs PROGRAM with SIGHUP blocked, as a parent may leave it
//   termdemo ignore N PROGRAM ARGS...    runs PROGRAM with signal number N ignored
// Keys: q ends (code 0), x throws out of main, s raises SIGSEGV; any other key shows as
// "key <char> <scan>" on row 24 (the last row).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "screen/engine.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "screen/windows.h"
#include "screen/winout.h"
#include "tests/support/cells.h"

namespace {

bool HandlersMode = false;  // termdemo handlers
void OwnHandler(int) {}

void PutText(int col, int row, const char* s, uint8_t attr) {
  for (; *s && col < ScreenColumns; ++s, ++col) Put(col, row, static_cast<uint8_t>(*s), attr);
}

void Clear() {
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, ' ', 7);
}

[[noreturn]] void RunKeys() {
  for (;;) {
    KeyPress keys[16];
    size_t n = TermFetchKeys(keys, 16, -1);
    for (size_t i = 0; i < n; ++i) {
      if (keys[i].Char == 'q' && HandlersMode) {
        TermFinish();
        bool kept = true;
        for (int s : {SIGUSR1, SIGTERM, SIGWINCH}) {
          struct sigaction now {};
          sigaction(s, nullptr, &now);
          kept = kept && now.sa_handler == OwnHandler;
        }
        std::puts(kept ? "handlers kept" : "handlers lost");
        std::exit(0);
      }
      if (keys[i].Char == 'q') {
        Clear();
        PutText(0, 0, "termdemo done", 7);
        Halt(0);
      }
      if (keys[i].Char == 'x') throw std::runtime_error("termdemo: thrown on purpose");
      if (keys[i].Char == 's') raise(SIGSEGV);
      char line[40];
      std::snprintf(line, sizeof line, "key %3u %3u          ", keys[i].Char, keys[i].Scan);
      PutText(0, ScreenRows - 1, line, 7);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "pattern";
  if (mode == "blockhup" && argc > 2) {
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigprocmask(SIG_BLOCK, &hup, nullptr);
    execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
  }
  if (mode == "ignore" && argc > 3) {
    signal(std::atoi(argv[2]), SIG_IGN);
    execv(argv[3], argv + 3);
    std::perror(argv[3]);
    return 127;
  }
  constexpr int OwnSignals[] = {SIGUSR1, SIGTERM, SIGWINCH};
  if (mode == "handlers")
    for (int s : OwnSignals) signal(s, OwnHandler);
  TermStart();
  InitWindows();
  Clear();
  TermSetCursor(0, ScreenRows - 2);
  if (mode == "glyphs") {
    for (int c = 0; c < 256; ++c) Put(c % 64, c / 64, static_cast<uint8_t>(c), 7);
    PutText(0, 10, "glyphs", 7);
  } else if (mode == "colours") {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg) Put(fg, bg, static_cast<uint8_t>('A' + fg), static_cast<uint8_t>(bg * 16 + fg));
    PutText(0, 10, "colours", 7);
  } else if (mode == "cursor" && argc > 3) {
    PutText(0, 10, "cursor", 7);
    TermSetCursor(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (mode == "pattern" || mode == "handlers") {
    HandlersMode = mode == "handlers";
    for (int r = 0; r < ScreenRows; ++r)
      for (int c = 0; c < ScreenColumns; ++c)
        Put(c, r, static_cast<uint8_t>('A' + r), static_cast<uint8_t>((r % 7 + 1) * 16 + 15));
  } else if (mode == "fatal") {
    PutText(0, 0, "press a key", 7);
    KeyPress k[4];
    while (TermFetchKeys(k, 4, -1) == 0) {
    }
    WinGotoXY(1, 3);
    Con << "Too many opened windows" << LineEnd;
    Halt(1);
  } else {
    std::fprintf(stderr, "termdemo: unknown mode %s\n", mode.c_str());
    Halt(2);
  }
  RunKeys();
}
