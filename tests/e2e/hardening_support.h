// Files for the hardening tests: a scratch directory the editor runs in, and whole-file
// reads and writes to compare what the editor leaves behind (the test-support kit's,
// under the names these tests use).
#pragma once
#include <functional>
#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "tests/support/strings_dat.h"

// A fresh directory that the editor runs in, open to every user, removed with everything in it.
struct Scratch : ScratchDir {
  Scratch() : ScratchDir("vlmstr-hard", 0755) {}
};

inline std::string ReadBytes(const std::string& path) { return ReadFile(path); }
inline void WriteBytes(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }
inline std::set<std::string> Entries(const std::string& dir) { return ListDir(dir); }

// A STRINGS.DAT of version 1.3 whose slot k holds text(k), the bytes behind each text
// set to filler.
inline std::string StringsFile(const std::function<std::string(int)>& text, char filler) {
  return StringsBytesOf(text, filler);
}
