// A program of the key tests: takes the real terminal and writes every key press it
// receives to a log file, one line "<char> <scan>" each (decimal), and " p" after a
// pasted character, until the end key (typed, not pasted).
//   keyecho LOGFILE [CHAR SCAN]     the end key defaults to F10 (0 68)
// The screen shows "keyecho ready" once keys are taken, then the count of keys so far.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/engine.h"
#include "base/halt.h"
#include "base/keypress.h"
#include "screen/terminal.h"

namespace {

void ShowRow(int row, const std::string& text) {
  for (int col = 0; col < ScreenColumns; ++col) {
    size_t i = static_cast<size_t>(row * ScreenColumns + col) * 2;
    ScreenBuffer[i] = col < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[col]) : ' ';
    ScreenBuffer[i + 1] = 7;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: keyecho LOGFILE [CHAR SCAN]\n");
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (!log) {
    std::perror(argv[1]);
    return 2;
  }
  KeyPress end{0, ScanF10};
  if (argc == 4) {
    end.Char = static_cast<uint8_t>(std::atoi(argv[2]));
    end.Scan = static_cast<uint8_t>(std::atoi(argv[3]));
  }

  TermStart();
  for (int row = 0; row < ScreenRows; ++row) ShowRow(row, "");
  ShowRow(0, "keyecho ready");
  TermPresent();
  unsigned count = 0;
  for (;;) {
    KeyPress keys[64];
    size_t n = TermFetchKeys(keys, 64, -1);
    for (size_t i = 0; i < n; ++i) {
      std::fprintf(log, "%u %u%s\n", keys[i].Char, keys[i].Scan, keys[i].Pasted ? " p" : "");
      std::fflush(log);
      ++count;
      if (!keys[i].Pasted && keys[i].Char == end.Char && (end.Char != 0 || keys[i].Scan == end.Scan)) {
        std::fclose(log);
        Halt(0);
      }
    }
    ShowRow(1, "keys: " + std::to_string(count));
    TermPresent();
  }
}
