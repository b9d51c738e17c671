// A terminal emulator (libvterm) that the measured program's bytes are fed into, read
// back as Snapshots. Answers to the program's queries go to a file descriptor.
#pragma once
#include <vterm.h>

#include <cstddef>

#include "bench/keystrokes/snapshot.h"

struct VtScreen {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  VTermState* State = nullptr;
  int ReplyFd = -1;  // where the emulator's answers go (the pty master), -1: dropped

  VtScreen();
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;
};

void VtFeed(VtScreen& v, const char* bytes, size_t len);
Snapshot VtSnapshot(const VtScreen& v);
