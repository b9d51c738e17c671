// Medians over the runs, the goals, and the two forms of the result: a table and JSON.
#pragma once
#include <string>
#include <vector>

#include "bench/keystrokes/scenario.h"

struct ProgramRuns {
  std::string Name;               // as shown in the table
  std::string Path;               // the program measured
  bool Editor = false;            // measured through every action, not just the first frame
  std::vector<std::string> Args;  // a peer's whole command line
  std::string Expect;             // text on a peer's settled first screen
  std::vector<ProgramRun> Runs;   // the counted runs, all successful
  ProgramRun Warmup{};            // the uncounted first run
};

struct BenchInfo {
  int Runs = 0;           // counted runs per program
  int Cores = 0;          // online processors
  std::string Cpu;        // processor model
  std::string Term, Lang; // the terminal type and locale given to every program
  int IdleMs = 0;         // the quiet time that ends an action
};

double Median(std::vector<double> v);

struct GoalResult {
  std::string Goal;    // what was asked
  bool Met = false;
  std::string Detail;  // the figures, and by how much it was missed
  bool Check = false;  // a check that must hold (the same screens), not a goal
};

// The goals, judged on the first editor, the floor and "whiptail --menu"; and, with a
// build named "before", the check that both builds show the same screens at every step.
std::vector<GoalResult> JudgeGoals(const std::vector<ProgramRuns>& programs);

std::string TableText(const BenchInfo& info, const std::vector<ProgramRuns>& programs,
                      const std::vector<GoalResult>& goals);
std::string JsonText(const BenchInfo& info, const std::vector<ProgramRuns>& programs,
                     const std::vector<GoalResult>& goals);
// The bytes of a frame with escapes and other control bytes made visible.
std::string ShowBytes(const std::string& bytes);
