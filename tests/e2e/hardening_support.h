// Files for the hardening tests: a scratch directory the editor runs in, with the
// test-support kit's whole-file reads and writes and STRINGS.DAT images to compare what
// the editor leaves behind.
#pragma once
#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "tests/support/strings_dat.h"

// A fresh directory that the editor runs in, open to every user, removed with everything in it.
struct Scratch : ScratchDir {
  Scratch() : ScratchDir("vlmstr-hard", 0755) {}
};
