// The runs that are measured: the editor through its first frame and four actions, the
// floor through the same with the editor's bytes, and a peer program to its first
// settled screen.
#pragma once
#include <string>
#include <vector>

#include "bench/keystrokes/bound.h"

struct RunSetup {
  std::string Dir;               // scratch directory the program runs in
  std::vector<std::string> Env;  // its whole environment
  int IdleMs = 40;               // output quiet this long ends an action
  int DeadlineMs = 5000;         // an action that takes longer fails the run
};

struct ActionCost {
  std::string Name;  // what was done
  std::string Keys;  // the bytes sent for it (empty for the first frame)
  size_t Bytes = 0;  // bytes the program wrote for it
  ByteBound Bound;   // the least it could have written
  std::string Sent;  // the bytes themselves
  double Ms = 0;     // from the keys sent (the execve for the first frame) to the last byte
};

struct ProgramRun {
  bool Ok = false;
  std::string Error;                // why the run failed, with the screen at that moment
  double FirstFrameMs = 0;          // exec to the last byte of the first settled frame
  long PeakKb = -1;                 // VmHWM at the last quiet point before the end
  long Wait4MaxRssKb = -1;          // ru_maxrss of wait4 (counts the forked bench's pages too)
  int ExitCode = -1;                // -1 when it did not exit by itself
  std::vector<ActionCost> Actions;  // the editor only: first frame, Down, PgDn, Enter, a typed character
};

// The editor: first frame, Down, PgDn, Enter on the first item of page 2, one typed
// character; then Enter, Esc and Yes to leave without saving.
ProgramRun RunEditorOnce(const std::string& exe, const RunSetup& setup);

// The floor of every action: a program that answers each key of the editor's run with the
// bytes the editor sent for it (floor.cpp), measured through the same steps as the editor.
ProgramRun RunReplayOnce(const std::string& exe, const ProgramRun& editor, const RunSetup& setup);

// A peer: argv until its first settled screen that shows expectText, then Enter to end it.
ProgramRun RunPeerOnce(const std::vector<std::string>& argv, const std::string& expectText, const RunSetup& setup);
