// Shared by the data fuzz targets: a scratch directory to hold the data files
// and a Halt that throws, so a fatal report ends one input and not the run.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "screen/engine.h"
#include "base/halt.h"
#include "screen/windows.h"

struct FuzzHalt {
  int Code;
};

inline void ThrowFuzzHalt(int code) { throw FuzzHalt{code}; }

// Runs with the scratch directory as the current directory, then goes back.
struct InScratchDir {
  int Back;
  InScratchDir() {
    static char dir[] = "/tmp/vlmfuzz.XXXXXX";
    static bool made = [] {
      if (!mkdtemp(dir)) std::abort();
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      });
      return true;
    }();
    (void)made;
    Back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (chdir(dir) != 0) std::abort();
  }
  ~InScratchDir() {
    if (fchdir(Back) != 0) std::abort();
    close(Back);
  }
};

inline void PutFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

inline std::string GetFile(const char* name) {
  std::string s;
  FILE* f = std::fopen(name, "rb");
  if (!f) return s;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

// A fresh screen with standard output delivered into it, Halt caught.
inline void FreshScreen() {
  HaltHook = &ThrowFuzzHalt;
  InitWindows();
  SetColourTextMode();
  WinGotoXY(1, 1);
}
