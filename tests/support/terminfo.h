// Terminfo entries of the tests' own, compiled by the system's terminfo compiler (tic)
// into a directory of the test, as a sysop would put one in ~/.terminfo.
#pragma once
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

// Compiles the terminfo source into the terminfo directory dir (made when missing; the
// source is kept in it), extended capabilities kept. False, with why set, when tic cannot
// be run or refuses the source.
inline bool CompileTerminfo(const std::string& dir, const std::string& source, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string src = dir + "/entries.src";
  std::ofstream(src, std::ios::binary) << source;
  const char* argv[] = {"tic", "-x", "-o", dir.c_str(), src.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "tic", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    why = "tic cannot be run (it comes with ncurses-bin; scripts/deps installs it)";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "tic refused the entry:\n" + source;
    return false;
  }
  return true;
}
