// Files for the hardening tests: a scratch directory the editor runs in, with the
// test-support kit's whole-file reads and writes and STRINGS.DAT images to compare what
// the editor leaves behind.
#pragma once
#include "tests/support/board.h"

// A fresh board directory that the editor runs in, open to every user, removed with everything in it.
struct Scratch : BoardDir {
  Scratch() : BoardDir({}, "vlmstr-hard") {}
};

#include <sys/stat.h>

// The names in the board's directory but the lock file, which the editor makes at
// start-up and never removes: a regular file that no one but its owner may open (the
// boards here give others no write access to STRINGS.DAT). A lock file of another kind
// stays in the listing, so that the comparison fails.
inline std::set<std::string> BoardListing(const std::string& dir) {
  std::set<std::string> names = ListDir(dir);
  struct stat st;
  if (::lstat((dir + "/STRINGS.LCK").c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0)
    names.erase("STRINGS.LCK");
  return names;
}
