// A program in a pseudo-terminal, its output pumped into an in-process terminal emulator
// (libvterm, VtView) that tests read cell by cell.
#pragma once
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/pty/pty.h"
#include "tests/pty/vtview.h"

struct PtyOptions {
  std::vector<std::string> Argv;   // program and arguments
  std::vector<std::string> Env;    // NAME=value entries set over the environment below
  // Ours without its terminal, locale and size variables (TERM, LANG, LC_*, COLUMNS, LINES),
  // then these two.
  std::string Term = "xterm-256color";
  std::string Lang = "C.UTF-8";
  std::string Cwd;                 // empty: the test's own; entered as User
  int User = -1;                   // the uid and gid it runs as, no other groups (root may;
                                   // OtherUser), from a copy that user can reach; -1: ours
  int Rows = 25, Cols = 80;
};

// One program running in a pseudo-terminal.
struct PtyProgram {
  pid_t Pid = -1;
  int Master = -1;
  int Slave = -1;                  // kept open so the tty's modes can be read at any time
  VtView View;
  std::string Output;              // every byte the program wrote
  bool Exited = false;             // waited for: Status holds the wait status
  bool Stopped = false;            // stopped by a signal now
  int Status = 0;
  termios Initial{};               // the tty's modes before the program started

  PtyProgram();                    // opens the pseudo-terminal (80x25) at once
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Starts the program; false (with the reason in Error) when it could not be.
  bool Start(const PtyOptions& o);
  std::string Error;

  // Reads what has come, waiting up to ms for the first bytes.
  void Pump(int ms);
  // Pumps until cond holds or the deadline passes; answers cond's last value.
  bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds deadline = std::chrono::seconds(5));
  bool WaitForText(const std::string& utf8, std::chrono::milliseconds deadline = std::chrono::seconds(5));
  bool WaitExit(std::chrono::milliseconds deadline = std::chrono::seconds(5));
  bool WaitStopped(std::chrono::milliseconds deadline = std::chrono::seconds(5));

  void Send(const std::string& bytes);
  // As the emulator encodes it; key is a VTermKey (VTERM_KEY_FUNCTION(n) gives an int).
  void SendKey(int key, VTermModifier mod = VTERM_MOD_NONE);
  void SendChar(uint32_t cp, VTermModifier mod = VTERM_MOD_NONE);
  void Resize(int rows, int cols);
  void Signal(int sig);
  termios Modes() const;           // the slave tty's modes now

  // Exit code, or -1 when it did not exit normally; the signal, or 0.
  int ExitCode() const;
  int TermSignal() const;
};

// The terminal modes that matter for giving the terminal back, equal or not.
bool SameModes(const termios& a, const termios& b);
