// Programs run to their end as a shell runs them, without a terminal: standard input from
// /dev/null (or a pseudo-terminal), standard output and standard error captured.
#pragma once
#include <string>
#include <vector>

#include "tests/pty/pty.h"

struct RunResult {
  int Code;         // the exit code, or 128 + the signal; 127 when the program cannot be started
  int Status;       // the wait status
  std::string Out;  // standard output
  std::string Err;  // standard error
};

struct RunOptions {
  std::string Cwd = "";               // where it runs; empty: our directory
  std::vector<std::string> Env = {};  // "NAME=value" entries set over our environment (an empty value too)
  bool StdinTty = false;              // standard input a pseudo-terminal, the controlling one, not /dev/null
  int Stdin = -1;                     // a descriptor to give as standard input (the caller keeps it); -1: none
  const std::string* Input = nullptr; // when set: standard input a pipe that these bytes are written into, then closed
  long AddressSpace = 0;              // bytes of address space the program may have (RLIMIT_AS); 0: ours
  int DeadlineSeconds = 20;           // then it is killed
  int User = -1;                      // the uid and gid it runs as, no other groups (root may;
                                      // OtherUser), from a copy that user can reach; -1: ours
};

// Runs program (a path) with args in a session of its own, signals as by default, no core files.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const RunOptions& o = {});
