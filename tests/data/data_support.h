// Shared fixture of the data tests: a scratch directory as the current
// directory, a fresh screen, and Halt caught.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "screen/engine.h"
#include "screen/windows.h"
#include "tests/support/board.h"
#include "tests/support/halt_catch.h"

// One item of a definitions file, CR LF line ends.
inline std::string Item(const std::string& name, const std::string& help, const std::string& type) {
  return name + "\r\n" + help + "\r\n" + type + "\r\n";
}

// n items "Name k", "Help k" of one type.
inline std::string Items(int n, const std::string& type = "lstr") {
  std::string s;
  for (int k = 1; k <= n; ++k) s += Item("Name " + std::to_string(k), "Help " + std::to_string(k), type);
  return s;
}

struct DataFixture : ::testing::Test {
  BoardDir Scratch{{}, "vlmdata"};  // the board, empty; removed after the test, whatever modes a test left
  std::string OldDir;
  std::string Dir;

  void SetUp() override {
    CatchHalt();
    InitWindows();
    SetColourTextMode();
    InitWindows();
    Dir = Scratch.Path;
    OldDir = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
  }
  void TearDown() override { std::filesystem::current_path(OldDir); }
};

// Screen row (0-based) without its trailing blanks.
inline std::string Row(int row) {
  std::string s = ScreenRowText(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Runs fn and answers the Halt code it ended with, or -1 when it returned.
inline int HaltCodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const HaltCalled& h) {
    return h.Code;
  }
  return -1;
}

inline ino_t InodeOf(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? st.st_ino : 0;
}

// Names in the current directory, sorted, one blank between.
inline std::string Listing() {
  std::string s;
  for (auto& n : ListDir(".")) s += (s.empty() ? "" : " ") + n;
  return s;
}

#include <sys/wait.h>

#include "tests/pty/pty.h"

constexpr unsigned NobodyId = OtherUser;

// Runs fn in a child process and answers the text fn gave; with unprivileged, the
// child is the other user (uid and gid 65534) when running as root (the present user otherwise).
inline std::string InChildProcess(const std::function<std::string()>& fn, bool unprivileged = false) {
  int p[2];
  if (pipe(p) != 0) return "pipe failed";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    std::string r;
    if (unprivileged && geteuid() == 0 && !BecomeUser(OtherUser)) {
      r = "could not become unprivileged";
    } else {
      try {
        r = fn();
      } catch (const std::exception& e) {
        r = std::string("exception: ") + e.what();
      }
    }
    size_t off = 0;
    while (off < r.size()) {
      ssize_t n = write(p[1], r.data() + off, r.size() - off);
      if (n <= 0) break;
      off += size_t(n);
    }
    _exit(0);
  }
  close(p[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(p[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) out += " [child ended by signal]";
  return out;
}

inline std::string AsNobody(const std::function<std::string()>& fn) { return InChildProcess(fn, true); }
