// keystrokes: what the editor costs on the wire, keystroke by keystroke, how soon its
// first frame stands and each key is answered, and how much memory it takes, against a
// floor program that only writes the same first frame and answers each key with the
// editor's bytes for it, and against whiptail and dialog showing a menu of 80 items.
//
//   keystrokes [--vlmstr PATH] [--variant LABEL=PATH]... [--before PATH] [--samples DIR]
//              [--runs N] [--idle-ms N] [--json PATH|-] [--no-peers] [--show]
//
// --before measures another build of the editor too and checks that both show the same
// screens at every step.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/keystrokes/report.h"
#include "bench/keystrokes/scenario.h"

#ifndef VLM_DEFAULT_EDITOR
#define VLM_DEFAULT_EDITOR ""
#endif
#ifndef VLM_FLOOR_PROGRAM
#define VLM_FLOOR_PROGRAM ""
#endif
#ifndef VLM_SAMPLES_DIR
#define VLM_SAMPLES_DIR "samples"
#endif

namespace {

struct Options {
  std::string Editor = VLM_DEFAULT_EDITOR;                    // the editor measured first, its goals judged
  std::vector<std::pair<std::string, std::string>> Variants;  // other builds of it, measured alongside
  std::string Before;                                         // a build whose screens must be the same
  std::string Floor = VLM_FLOOR_PROGRAM;                      // writes the first frame and nothing else
  std::string Samples = VLM_SAMPLES_DIR;                      // copied into the scratch directory
  int Runs = 11;                                              // counted runs per program
  int IdleMs = 40;                                            // quiet time that ends an action
  std::string Json;                                           // where the JSON goes, "-" stdout, "" nowhere
  bool Peers = true;                                          // measure the floor, whiptail and dialog too
  bool Show = false;                                          // print the bytes of every action
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "keystrokes: %s\n"
               "usage: keystrokes [--vlmstr PATH] [--variant LABEL=PATH]... [--before PATH] [--samples DIR]\n"
               "                  [--runs N] [--idle-ms N] [--json PATH|-] [--no-peers] [--show]\n",
               why);
  std::exit(2);
}

int Number(const char* s, int lo, int hi) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s || *end != 0 || v < lo || v > hi) Usage("a number is out of range");
  return static_cast<int>(v);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
      return argv[++i];
    };
    if (a == "--vlmstr") {
      o.Editor = value();
    } else if (a == "--variant") {
      const std::string v = value();
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) Usage("--variant wants LABEL=PATH");
      o.Variants.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--before") {
      o.Before = value();
    } else if (a == "--floor") {
      o.Floor = value();
    } else if (a == "--samples") {
      o.Samples = value();
    } else if (a == "--runs") {
      o.Runs = Number(value(), 1, 1000);
    } else if (a == "--idle-ms") {
      o.IdleMs = Number(value(), 1, 10000);
    } else if (a == "--json") {
      o.Json = value();
    } else if (a == "--no-peers") {
      o.Peers = false;
    } else if (a == "--show") {
      o.Show = true;
    } else {
      Usage(("unknown option " + a).c_str());
    }
  }
  if (o.Editor.empty()) Usage("no editor given (--vlmstr)");
  return o;
}

std::string Absolute(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  if (r == nullptr) return path;
  std::string s = r;
  std::free(r);
  return s;
}

std::string FindInPath(const char* name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    std::string p = std::string(dir) + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// A scratch directory holding a copy of every regular file of the samples.
std::string ScratchCopy(const std::string& samples) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/keystrokes.XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    std::perror("keystrokes: mkdtemp");
    std::exit(1);
  }
  DIR* d = opendir(samples.c_str());
  if (d == nullptr) {
    std::fprintf(stderr, "keystrokes: cannot read %s: %s\n", samples.c_str(), std::strerror(errno));
    std::exit(1);
  }
  while (dirent* e = readdir(d)) {
    const std::string from = samples + "/" + e->d_name;
    struct stat st;
    if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(tmpl + "/" + e->d_name, std::ios::binary);
    out << in.rdbuf();
  }
  closedir(d);
  return tmpl;
}

void RemoveScratch(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
  rmdir(dir.c_str());
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      return colon == std::string::npos ? "" : line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  return "";
}

// A menu of 80 items, as the editor has 80 prompts.
std::vector<std::string> MenuArgs(const std::string& path) {
  std::vector<std::string> a{path, "--title", "Prompts", "--menu", "Choose a prompt to edit", "24", "78", "16"};
  for (int i = 1; i <= 80; ++i) {
    a.push_back(std::to_string(i));
    a.push_back("Prompt number " + std::to_string(i));
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const std::string dir = ScratchCopy(o.Samples);

  RunSetup setup;
  setup.Dir = dir;
  setup.IdleMs = o.IdleMs;
  setup.Env = {"PATH=/usr/bin:/bin", "HOME=" + dir, "TERM=xterm-256color", "LANG=C.UTF-8"};

  std::vector<ProgramRuns> programs;
  programs.push_back({"vlmstr", Absolute(o.Editor), true, {}, {}, {}, {}});
  for (const auto& [label, path] : o.Variants) programs.push_back({label, Absolute(path), true, {}, {}, {}, {}});
  if (!o.Before.empty()) programs.push_back({"before", Absolute(o.Before), true, {}, {}, {}, {}});
  if (o.Peers) {
    if (o.Floor.empty() || access(o.Floor.c_str(), X_OK) != 0)
      std::fprintf(stderr, "keystrokes: no floor program; not measured\n");
    else
      programs.push_back({"floor", Absolute(o.Floor), false, {}, {}, {}, {}});  // it answers as the editor did
    for (const char* peer : {"whiptail", "dialog"}) {
      const std::string path = FindInPath(peer);
      if (path.empty())
        std::fprintf(stderr, "keystrokes: %s is not installed; not measured\n", peer);
      else
        programs.push_back({std::string(peer) + " --menu", path, false, MenuArgs(path), "Choose a prompt", {}, {}});
    }
  }

  // Round 0 warms the caches and creates STRINGS.DAT; it is not counted. The programs take
  // turns within a round so that a slow moment of the machine falls on all of them alike.
  for (int round = 0; round <= o.Runs; ++round) {
    for (ProgramRuns& p : programs) {
      // The floor answers as the editor did in this round (it ran first): its first frame
      // and its bytes for every key.
      ProgramRun r = p.Editor ? RunEditorOnce(p.Path, setup)
                     : p.Name == "floor"
                         ? RunReplayOnce(p.Path, round == 0 ? programs[0].Warmup : programs[0].Runs.back(), setup)
                         : RunPeerOnce(p.Args, p.Expect, setup);
      if (!r.Ok) {
        std::fprintf(stderr, "keystrokes: %s, run %d: %s\n", p.Name.c_str(), round, r.Error.c_str());
        RemoveScratch(dir);
        return 1;
      }
      if (round > 0)
        p.Runs.push_back(std::move(r));
      else
        p.Warmup = std::move(r);
    }
  }
  RemoveScratch(dir);

  BenchInfo info;
  info.Runs = o.Runs;
  info.Cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  info.Cpu = CpuModel();
  info.Term = "xterm-256color";
  info.Lang = "C.UTF-8";
  info.IdleMs = o.IdleMs;
  const std::vector<GoalResult> goals = JudgeGoals(programs);

  std::ostream& table = o.Json == "-" ? std::cerr : std::cout;
  table << TableText(info, programs, goals);
  if (o.Show)
    for (const ProgramRuns& p : programs) {
      if (!p.Editor) continue;
      table << "\nBytes of the last run of " << p.Name << ":\n";
      for (const ActionCost& a : p.Runs.back().Actions)
        table << "- " << a.Name << " (" << a.Bytes << "): " << ShowBytes(a.Sent) << "\n";
    }
  if (!o.Json.empty()) {
    const std::string json = JsonText(info, programs, goals);
    if (o.Json == "-") {
      std::cout << json;
    } else {
      std::ofstream out(o.Json);
      out << json;
      if (!out) {
        std::fprintf(stderr, "keystrokes: cannot write %s\n", o.Json.c_str());
        return 1;
      }
    }
  }
  for (const GoalResult& g : goals)
    if (g.Check && !g.Met) return 3;  // the screens differ between the builds
  return 0;
}
