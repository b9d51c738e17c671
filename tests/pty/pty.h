// Programs in pseudo-terminals, for the tests and the keystrokes bench: opening a
// pseudo-terminal, starting a program on it, reading what it writes, its memory; and the
// environment and the exec that every program the tests start goes through.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

int64_t NowNs();  // monotonic clock

// Our environment with changes: the variables whose names start with one of dropPrefixes
// ("LC_" for all of them, "TERM=" for TERM alone) left out, then each "NAME=value" of set
// put in, replacing one of the same NAME (an empty value is set, not removed).
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& set,
                                            const std::vector<std::string>& dropPrefixes = {});

// Opens a pseudo-terminal of rows x cols; both ends close on exec. False with the reason in err.
bool OpenPty(int rows, int cols, int& master, int& slave, std::string& err);
void SetPtySize(int fd, int rows, int cols);

// Starts argv[0] (a path) with exactly env, in dir (empty: ours), on slave as its controlling
// terminal and standard input, output and error; signals as by default, no core files.
// Answers its pid, or -1 with the reason in err (exec's own too). *execNs, when given, gets
// the monotonic time taken in the child just before execve.
pid_t SpawnOnPty(int slave, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& dir, std::string& err, int64_t* execNs = nullptr);

// In a child after fork, its descriptors set: clean signal state, no core files, dir, then
// exec. On failure writes errno to reportFd (when >= 0) and ends with 127.
[[noreturn]] void ExecInChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& dir, int reportFd);

// Waits up to timeoutMs for bytes on fd and appends all there are. Answers the bytes read:
// 0 when none came in time, -1 when every slave side is closed.
long ReadAvailable(int fd, std::string& out, int timeoutMs);
void WriteAll(int fd, const std::string& bytes);

// A process's peak resident set so far (VmHWM), in KiB; -1 when it cannot be read.
long PeakRssKb(pid_t pid);
