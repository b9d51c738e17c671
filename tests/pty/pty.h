// Programs in pseudo-terminals, for the tests and the keystrokes bench: opening a
// pseudo-terminal, starting a program on it, reading what it writes, its memory; and the
// environment and the exec that every program the tests start goes through.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

int64_t NowNs();  // monotonic clock

// The user a test runs a program as when root must not be the one who runs it (nobody).
inline constexpr int OtherUser = 65534;

// Makes this process uid and gid user, with no supplementary groups (root may). False,
// with errno set, when it cannot.
bool BecomeUser(int user);

// The path to start program by as user: program itself for -1 (ourselves), else a copy
// of it that user can reach, in a fresh directory under /tmp open to everyone, made once
// per program and removed when this process ends; the tree it was built in may be closed
// to that user (a checkout in /root). Empty, with the reason in err, when no copy can be made.
std::string ProgramFor(const std::string& program, int user, std::string& err);

// Our environment with changes: the variables whose names start with one of dropPrefixes
// ("LC_" for all of them, "TERM=" for TERM alone) left out, then each "NAME=value" of set
// put in, replacing one of the same NAME (an empty value is set, not removed).
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& set,
                                            const std::vector<std::string>& dropPrefixes = {});

// Opens a pseudo-terminal of rows x cols; both ends close on exec. False with the reason in err.
bool OpenPty(int rows, int cols, int& master, int& slave, std::string& err);
void SetPtySize(int fd, int rows, int cols);

// Starts argv[0] (a path) with exactly env, in dir (empty: ours), on slave as its controlling
// terminal and standard input, output and error; signals as by default, no core files;
// as user (-1: ourselves), from ProgramFor's path. Answers its pid, or -1 with the reason in
// err (exec's own too). *execNs, when given, gets the monotonic time taken in the child just
// before execve.
pid_t SpawnOnPty(int slave, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& dir, std::string& err, int64_t* execNs = nullptr, int user = -1);

// In a child after fork, its descriptors set: clean signal state, no core files, user
// (unless -1), dir (entered as that user), then exec. On failure writes errno to reportFd
// (when >= 0) and ends with 127.
[[noreturn]] void ExecInChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& dir, int reportFd, int user = -1);

// Waits up to timeoutMs for bytes on fd and appends all there are. Answers the bytes read:
// 0 when none came in time, -1 when every slave side is closed.
long ReadAvailable(int fd, std::string& out, int timeoutMs);
void WriteAll(int fd, const std::string& bytes);

// A process's peak resident set so far (VmHWM), in KiB; -1 when it cannot be read.
long PeakRssKb(pid_t pid);
