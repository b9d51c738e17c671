// One measured program in its own 80x25 pseudo-terminal: the moment it was exec'd, its
// output as it comes, keys to it, its peak memory, and its end with resource usage.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct PtyChild {
  pid_t Pid = -1;
  int Master = -1;     // our side of the pseudo-terminal, non-blocking
  int PidFd = -1;      // readable when the child has ended (-1: not available)
  int64_t ExecNs = 0;  // monotonic clock just before execve, taken in the child
  bool Reaped = false; // Status and Usage hold the child's end
  int Status = 0;      // wait status
  rusage Usage{};      // the child's resource usage (wait4)

  PtyChild() = default;
  ~PtyChild();  // a child still running is killed and reaped
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
};

int64_t NowNs();

// Starts argv[0] (a path) in a new 80x25 pseudo-terminal, in dir, with exactly env.
// False, with the reason in err, when it cannot be started.
bool StartInPty(PtyChild& c, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& dir, std::string& err);

// Waits up to timeoutMs for output and appends all there is. Answers the bytes read:
// 0 when none came in time, -1 when the terminal has been closed by the child.
long ReadAvailable(PtyChild& c, std::string& out, int timeoutMs);

void SendBytes(PtyChild& c, const std::string& bytes);

// The child's peak resident set so far (VmHWM), in KiB; -1 when it cannot be read.
long PeakRssKb(pid_t pid);

// Waits up to timeoutMs for the child to end, reading (and dropping) its output meanwhile.
bool ReapWithin(PtyChild& c, int timeoutMs);
