// The cost of the largest VLM-STR.DAT the program reads: 16 MiB of CR bytes, of LF bytes,
// and one line without an end. For each, every command that reads the definitions and
// the editor's start-up (on a pseudo-terminal, until it refuses the file) are run as
// child processes: wall time, CPU time, peak memory (ru_maxrss of the child) and the
// bytes written. Not a test: scripts/bench --huge-files runs it.
//
//   hugefiles [--program PATH] [--before PATH] [--runs N]
//
// --program  the vlmstr measured (default: the one built beside this program)
// --before   another vlmstr measured alike, such as main's, shown first
// --runs     runs of each case (default 5); the median time, the largest memory
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/pty/pty.h"

namespace {

constexpr size_t HugeSize = 16 << 20;

// One run of a program.
struct Sample {
  double WallMs;  // from the fork to the end
  double CpuMs;   // user and system time of the child
  long RssKb;     // its peak resident memory
  long Bytes;     // what it wrote: standard output and error, or the terminal's bytes
  int Code;       // its exit code, or 128 + the signal
};

// A file of size bytes, made of the pattern over and over, written in pieces so that this
// process stays small (a child's peak memory counts the pages it shares at the fork).
void WriteHuge(const std::string& path, const std::string& pattern, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += pattern;
  chunk.resize(64 * 1024);
  for (size_t done = 0; done < size; done += chunk.size())
    std::fwrite(chunk.data(), 1, std::min(chunk.size(), size - done), f);
  std::fclose(f);
}

int StatusCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

Sample Finish(pid_t pid, int64_t start, long bytes) {
  int status = 0;
  rusage ru{};
  while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
  }
  Sample s{};
  s.WallMs = (NowNs() - start) / 1e6;
  s.CpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  s.RssKb = ru.ru_maxrss;
  s.Bytes = bytes;
  s.Code = StatusCode(status);
  return s;
}

// A command without a terminal: standard input from /dev/null, its output counted.
Sample RunCommand(const std::vector<std::string>& argv, const std::string& dir) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) std::exit(2);
  const int64_t start = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    ExecInChild(argv, {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"}, dir, -1);
  }
  close(out[1]);
  long bytes = 0;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n > 0) bytes += n;
    else if (n == 0 || errno != EINTR) break;
  }
  close(out[0]);
  return Finish(pid, start, bytes);
}

// The editor on an 80x25 pseudo-terminal until it ends.
Sample RunEditor(const std::string& program, const std::string& dir) {
  int master = -1, slave = -1;
  std::string err;
  if (!OpenPty(25, 80, master, slave, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(2);
  }
  const int64_t start = NowNs();
  const pid_t pid = SpawnOnPty(slave, {program}, {"TERM=xterm-256color", "LANG=C.UTF-8"}, dir, err);
  close(slave);
  if (pid < 0) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(2);
  }
  std::string seen;
  long bytes = 0;
  // Until every slave side is closed; a minute at most.
  while (NowNs() - start < 60'000'000'000LL) {
    const long n = ReadAvailable(master, seen, 1000);
    if (n < 0) break;
    bytes += n;
    seen.clear();
  }
  close(master);
  return Finish(pid, start, bytes);
}

struct Case {
  const char* Name;  // what is run
  std::vector<std::string> Args;
  bool Editor;       // on a terminal, without arguments
};

struct FileKind {
  const char* Name;     // the directory's name and the row's label
  std::string Pattern;  // repeated to 16 MiB; empty: the program's own files only
};

Sample Median(std::vector<Sample> runs) {
  std::sort(runs.begin(), runs.end(), [](const Sample& a, const Sample& b) { return a.WallMs < b.WallMs; });
  Sample m = runs[runs.size() / 2];
  std::vector<double> cpu;
  for (const Sample& s : runs) {
    cpu.push_back(s.CpuMs);
    m.RssKb = std::max(m.RssKb, s.RssKb);
  }
  std::sort(cpu.begin(), cpu.end());
  m.CpuMs = cpu[cpu.size() / 2];
  return m;
}

std::string Size(long bytes) {
  char buf[32];
  if (bytes >= 1 << 20) std::snprintf(buf, sizeof buf, "%.1f MB", bytes / 1048576.0);
  else if (bytes >= 1024) std::snprintf(buf, sizeof buf, "%.1f kB", bytes / 1024.0);
  else std::snprintf(buf, sizeof buf, "%ld B", bytes);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> programs;  // label, path
  std::string program =
#ifdef VLM_DEFAULT_EDITOR
      VLM_DEFAULT_EDITOR;
#else
      "";
#endif
  std::string before;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--program" && i + 1 < argc) program = argv[++i];
    else if (a == "--before" && i + 1 < argc) before = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: hugefiles [--program PATH] [--before PATH] [--runs N]\n");
      return 2;
    }
  }
  if (!before.empty()) programs.push_back({"before", std::filesystem::absolute(before)});
  programs.push_back({"after", std::filesystem::absolute(program)});

  char scratch[] = "/tmp/vlmhuge.XXXXXX";
  if (!mkdtemp(scratch)) return 2;
  const FileKind files[] = {
      {"CR bytes", "\r"},
      {"LF bytes", "\n"},
      {"one line", "x"},
  };
  // A STRINGS.DAT of version 1.3 with empty prompts: the definitions are what is refused.
  const std::string strings = std::string("\x81\x66\x66\x66\x66\x26", 6) + std::string(6480, '\0');
  std::vector<std::string> dirs;
  for (const FileKind& f : files) {
    std::string dir = std::string(scratch) + "/" + f.Name;
    std::replace(dir.begin() + static_cast<long>(std::strlen(scratch)), dir.end(), ' ', '-');
    std::filesystem::create_directories(dir);
    WriteHuge(dir + "/VLM-STR.DAT", f.Pattern, HugeSize);
    WriteHuge(dir + "/STRINGS.DAT", strings, strings.size());
    WriteHuge(dir + "/prompts.txt", "\n", 1);
    dirs.push_back(dir);
  }
  const Case cases[] = {
      {"check", {"check"}, false},
      {"export", {"export"}, false},
      {"show", {"show"}, false},
      {"diff", {"diff"}, false},
      {"import --dry-run", {"import", "--dry-run", "prompts.txt"}, false},
      {"editor start-up", {}, true},
  };

  std::printf("16 MiB VLM-STR.DAT; median of %d runs (time), largest of them (memory)\n\n", runs);
  std::printf("| file | command | program | exit | wall | CPU | peak RSS | output |\n");
  std::printf("|---|---|---|---:|---:|---:|---:|---:|\n");
  // The least a run of the program costs, for scale: --version.
  for (const auto& [label, path] : programs) {
    std::vector<Sample> s;
    for (int r = 0; r < runs; ++r) s.push_back(RunCommand({path, "--version"}, scratch));
    const Sample m = Median(s);
    std::printf("| - | --version | %s | %d | %.1f ms | %.1f ms | %.1f MB | %s |\n", label.c_str(), m.Code, m.WallMs,
                m.CpuMs, m.RssKb / 1024.0, Size(m.Bytes).c_str());
  }
  for (size_t f = 0; f < std::size(files); ++f)
    for (const Case& c : cases)
      for (const auto& [label, path] : programs) {
        std::vector<Sample> s;
        for (int r = 0; r < runs; ++r) {
          if (c.Editor) {
            s.push_back(RunEditor(path, dirs[f]));
          } else {
            std::vector<std::string> args = {path};
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            s.push_back(RunCommand(args, dirs[f]));
          }
        }
        const Sample m = Median(s);
        std::printf("| %s | %s | %s | %d | %.1f ms | %.1f ms | %.1f MB | %s |\n", files[f].Name, c.Name, label.c_str(),
                    m.Code, m.WallMs, m.CpuMs, m.RssKb / 1024.0, Size(m.Bytes).c_str());
        std::fflush(stdout);
      }
  std::filesystem::remove_all(scratch);
  return 0;
}
