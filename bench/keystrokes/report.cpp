/*
 * Reduces the raw runs of the measured programs to medians, judges them against the goals and
 * writes the result as text. Actions are matched by position: 0 is the first frame, and position a
 * of an editor is set against position a of the floor. JudgeGoals has to run first, since both
 * writers take its results, though they work out their own figures again from the same runs.
 * Programs without runs are passed over, and the goals are about the first editor that has some.
 * Nothing is kept between calls.
 */
#include "bench/keystrokes/report.h"

#include <algorithm>
#include <cstdio>

#include "bench/keystrokes/session.h"

namespace {

// The goal titles in JudgeGoals spell these limits out again as text, so a number changed here
// needs its title changed too.
constexpr double GoalRatio = 1.02;        // bytes of every action against its bound
constexpr double GoalTypedBytes = 1;      // a typed character
constexpr double GoalRssBytes = 1.1e6;    // 1.1 MB
constexpr double GoalFloorRatio = 1.25;   // first frame against the floor program's
constexpr double GoalMenuRatio = 0.3;     // first frame against whiptail's menu of 80 items
constexpr double GoalKeyRatio = 1.15;     // each key's answer against the floor's with the same bytes

// The format must take exactly one double. Text beyond 63 characters is cut off, as snprintf stays
// within b.
std::string Fmt(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// One row of the byte table. Every figure is a median taken on its own, so the parts of the bound
// need not add up to Bound exactly.
struct ActionFigures {
  std::string Name;
  double Bytes, Bound, Ratio, Glyphs, Sgr, Moves, Erases, Modes, Changed, RunsOfCells;
};

// get is a plain function pointer, so only lambdas without captures fit. The values keep the order
// of the runs.
std::vector<double> Collect(const ProgramRuns& p, double (*get)(const ProgramRun&)) {
  std::vector<double> v;
  for (const ProgramRun& r : p.Runs) v.push_back(get(r));
  return v;
}

double FirstFrameMs(const ProgramRuns& p) {
  return Median(Collect(p, [](const ProgramRun& r) { return r.FirstFrameMs; }));
}
// In KiB, read while the program was still running; Wait4Kb has the kernel's figure from the end
// of the process instead.
double PeakKb(const ProgramRuns& p) {
  return Median(Collect(p, [](const ProgramRun& r) { return static_cast<double>(r.PeakKb); }));
}
double Wait4Kb(const ProgramRuns& p) {
  return Median(Collect(p, [](const ProgramRun& r) { return static_cast<double>(r.Wait4MaxRssKb); }));
}
// at(0) throws when a run holds no action, so a run counted here must have got as far as its first
// frame.
double FirstBytes(const ProgramRuns& p) {
  return Median(Collect(p, [](const ProgramRun& r) { return static_cast<double>(r.Actions.at(0).Bytes); }));
}

// The median time of action a (0: the first frame) over the runs.
double ActionMs(const ProgramRuns& p, size_t a) {
  // Runs too short to have action a are left out. When none has it the answer is 0, which the
  // callers test for before they divide.
  std::vector<double> v;
  for (const ProgramRun& r : p.Runs)
    if (a < r.Actions.size()) v.push_back(r.Actions[a].Ms);
  return Median(v);
}

// The fastest time of action a over the runs: the least the machine's other work added.
double FastestMs(const ProgramRuns& p, size_t a) {
  // 0 stands for no time found yet, and is also the answer when no run has the action.
  double best = 0;
  for (const ProgramRun& r : p.Runs)
    if (a < r.Actions.size() && (best == 0 || r.Actions[a].Ms < best)) best = r.Actions[a].Ms;
  return best;
}

// The least and the most of one run's time of action a against the other's of the same
// round (the programs take turns within a round).
void RoundRatios(const ProgramRuns& p, const ProgramRuns& floor, size_t a, double& lo, double& hi) {
  // With 2.2 and 3.0 ms against the floor's 2.0 and 2.5, the ratios are 1.1 and 1.2, so lo becomes
  // 1.1 and hi 1.2.
  lo = 1e9, hi = 0;
  for (size_t i = 0; i < p.Runs.size() && i < floor.Runs.size(); ++i) {
    // Run i of both programs belongs to the same round. The round is skipped when either side
    // lacks the action or the floor's time cannot serve as a divisor.
    if (a >= p.Runs[i].Actions.size() || a >= floor.Runs[i].Actions.size() || floor.Runs[i].Actions[a].Ms <= 0) continue;
    const double ratio = p.Runs[i].Actions[a].Ms / floor.Runs[i].Actions[a].Ms;
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
  }
  // No round could be compared: both come out as 0 instead of leaving lo at its starting value.
  if (hi == 0) lo = 0;
}

// The first run decides how many actions there are; at(a) throws if a later run has fewer.
std::vector<ActionFigures> Actions(const ProgramRuns& p) {
  std::vector<ActionFigures> out;
  if (p.Runs.empty()) return out;
  for (size_t a = 0; a < p.Runs[0].Actions.size(); ++a) {
    std::vector<double> bytes, bound, ratio, glyphs, sgr, moves, erases, modes, changed, runs;
    for (const ProgramRun& r : p.Runs) {
      const ActionCost& c = r.Actions.at(a);
      const double total = static_cast<double>(c.Bound.Total());
      bytes.push_back(static_cast<double>(c.Bytes));
      bound.push_back(total);
      // The ratio is formed within each run and its median taken afterwards, which need not equal
      // median bytes over median bound. 51 bytes against a bound of 50 give 1.02; a bound of 0
      // gives 0 instead of a division by zero.
      ratio.push_back(total > 0 ? static_cast<double>(c.Bytes) / total : 0);
      glyphs.push_back(static_cast<double>(c.Bound.Glyphs));
      sgr.push_back(static_cast<double>(c.Bound.Sgr));
      moves.push_back(static_cast<double>(c.Bound.Moves));
      erases.push_back(static_cast<double>(c.Bound.Erases));
      modes.push_back(static_cast<double>(c.Bound.Modes));
      changed.push_back(c.Bound.Changed);
      runs.push_back(c.Bound.Runs);
    }
    // The order must follow the fields of ActionFigures: all but the name are doubles, so two
    // swapped values would still compile.
    out.push_back({p.Runs[0].Actions[a].Name, Median(bytes), Median(bound), Median(ratio), Median(glyphs),
                   Median(sgr), Median(moves), Median(erases), Median(modes), Median(changed), Median(runs)});
  }
  return out;
}

// Two builds of the editor wrote the same bytes for every action in every run.
bool SameBytes(const ProgramRuns& a, const ProgramRuns& b) {
  // Runs are paired by position, and a differing number of runs or actions already counts as not
  // the same.
  if (a.Runs.size() != b.Runs.size()) return false;
  for (size_t r = 0; r < a.Runs.size(); ++r) {
    if (a.Runs[r].Actions.size() != b.Runs[r].Actions.size()) return false;
    for (size_t i = 0; i < a.Runs[r].Actions.size(); ++i)
      if (a.Runs[r].Actions[i].Sent != b.Runs[r].Actions[i].Sent) return false;
  }
  return true;
}

// Answers a pointer into programs, good only while that vector stays unchanged. An entry without
// runs counts as absent, so whoever gets a pointer may read Runs[0].
const ProgramRuns* Find(const std::vector<ProgramRuns>& programs, const std::string& name) {
  for (const ProgramRuns& p : programs)
    if (p.Name == name && !p.Runs.empty()) return &p;
  return nullptr;
}

// The order of programs decides which build is judged: of two editors with runs, the earlier one.
const ProgramRuns* FirstEditor(const std::vector<ProgramRuns>& programs) {
  for (const ProgramRuns& p : programs)
    if (p.Editor && !p.Runs.empty()) return &p;
  return nullptr;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonNumber(double v) {
  // Whole values are written without a fraction: 1024.0 gives 1024, while 2.5 gives 2.5000.
  if (v == static_cast<double>(static_cast<long long>(v))) return std::to_string(static_cast<long long>(v));
  return Fmt("%.4f", v);
}

}  // namespace

// Works on its own copy because it sorts. {3, 1, 2} gives 2, and {4, 1, 3, 2} gives 2.5, the mean
// of the middle pair; no values give 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Replays two builds' output of the same runs into two emulators and compares what they
// show, as the eye sees it, and the cursor after every step. Empty when all is the same.
std::string ScreenDifference(const ProgramRuns& a, const ProgramRuns& b) {
  // Only runs that both builds have are compared; what one has beyond that is not looked at.
  const size_t runs = std::min(a.Runs.size(), b.Runs.size());
  for (size_t r = 0; r < runs; ++r) {
    // Each run starts on fresh emulators that live through all its steps: Sent holds one step's
    // output, which makes sense only on top of the screen left by the steps before.
    VtView va(SnapRows, SnapCols), vb(SnapRows, SnapCols);
    const auto& xs = a.Runs[r].Actions;
    const auto& ys = b.Runs[r].Actions;
    if (xs.size() != ys.size()) return "run " + std::to_string(r + 1) + " has another number of steps";
    for (size_t i = 0; i < xs.size(); ++i) {
      va.Feed(xs[i].Sent);
      vb.Feed(ys[i].Sent);
      const Snapshot sa = Snap(va), sb = Snap(vb);
      const std::string where = "run " + std::to_string(r + 1) + ", " + xs[i].Name;
      // The cursor is compared before the cells, so a step where both differ is reported as a
      // cursor difference. The first difference found ends the replay.
      if (sa.CursorCol != sb.CursorCol || sa.CursorRow != sb.CursorRow) return where + ": the cursor differs";
      // LookAlike decides, not equality, so cells may differ in ways that do not show. Places
      // count from 0 here and from 1 in the message.
      for (int row = 0; row < SnapRows; ++row)
        for (int col = 0; col < SnapCols; ++col)
          if (!LookAlike(CellAt(sa, col, row), CellAt(sb, col, row)))
            return where + ": the cell at column " + std::to_string(col + 1) + ", row " + std::to_string(row + 1) +
                   " differs";
    }
  }
  return "";
}

// An empty list means that no editor had runs and nothing was judged, not that all goals were met.
std::vector<GoalResult> JudgeGoals(const std::vector<ProgramRuns>& programs) {
  std::vector<GoalResult> goals;
  const ProgramRuns* ed = FirstEditor(programs);
  if (ed == nullptr) return goals;
  const std::vector<ActionFigures> acts = Actions(*ed);
  for (const ActionFigures& a : acts) {
    GoalResult g{a.Name + ": at most 1.02x its bound", a.Ratio <= GoalRatio, ""};
    // For 110 bytes against a bound of 100 the ratio is 1.1 and the limit 102 bytes, so the detail
    // ends with "missed by 8 bytes (7.8%)".
    g.Detail = Fmt("%.3fx", a.Ratio) + " (" + Fmt("%.0f", a.Bytes) + " bytes, bound " + Fmt("%.0f", a.Bound) + ")";
    if (!g.Met)
      g.Detail += ": missed by " + Fmt("%.0f", a.Bytes - GoalRatio * a.Bound) + " bytes (" +
                  Fmt("%.1f%%", (a.Ratio / GoalRatio - 1) * 100) + ")";
    goals.push_back(g);
  }
  if (!acts.empty()) {
    // Relies on the typed character being the last step of the scenario; a step added after it
    // would be judged by the one-byte goal instead.
    const ActionFigures& typed = acts.back();
    GoalResult g{"Typed character: 1 byte", typed.Bytes <= GoalTypedBytes, Fmt("%.0f bytes", typed.Bytes)};
    if (!g.Met) g.Detail += ": missed by " + Fmt("%.0f", typed.Bytes - GoalTypedBytes);
    goals.push_back(g);
  }
  const double mine = FirstFrameMs(*ed);
  // The first frame against a peer's: at most ratio times its time.
  auto peerGoal = [&](const char* name, const char* peer, double ratio, const char* missing) {
    // A peer without runs still yields a goal, not met and with missing as its detail, so it does
    // not silently drop out of the report.
    const ProgramRuns* other = Find(programs, peer);
    if (!other) {
      goals.push_back({name, false, missing});
      return;
    }
    // With the floor at 2 ms and a ratio of 1.25 the limit is 2.5 ms, so a first frame of 2.6 ms
    // is missed by 0.100 ms.
    const double theirs = FirstFrameMs(*other), limit = theirs * ratio;
    GoalResult g{name, mine <= limit,
                 Fmt("%.3f ms", mine) + " against " + Fmt("%.3f ms", theirs) + " (" + Fmt("%.2fx", mine / theirs) + ")"};
    if (!g.Met) g.Detail += ": missed by " + Fmt("%.3f ms", mine - limit);
    goals.push_back(g);
  };
  peerGoal("First frame: at most 1.25x the floor's", "floor", GoalFloorRatio, "the floor was not measured");
  // Each key against the floor that answers it with the editor's own bytes.
  if (const ProgramRuns* floor = Find(programs, "floor"))
    for (size_t a = 1; a < acts.size(); ++a) {
      // Action 0 is left out because the first frame has its own goal above. A floor time of 0
      // leaves nothing to compare with, and the goal is then not met.
      const double theirs = ActionMs(*floor, a), ours = ActionMs(*ed, a), limit = theirs * GoalKeyRatio;
      GoalResult k{acts[a].Name + ": answered in at most 1.15x the floor's time", theirs > 0 && ours <= limit,
                   Fmt("%.3f ms", ours) + " against " + Fmt("%.3f ms", theirs) + " (" +
                       Fmt("%.2fx", theirs > 0 ? ours / theirs : 0) + ")"};
      if (!k.Met) k.Detail += ": missed by " + Fmt("%.3f ms", ours - limit);
      goals.push_back(k);
    }
  peerGoal("First frame: at most 0.3x whiptail's menu of 80 items", "whiptail --menu", GoalMenuRatio,
           "whiptail was not measured");
  // The peak is in KiB, the goal in bytes and the text in units of 1e6 bytes: 1074 KiB are 1099776
  // bytes and pass, 1075 KiB are 1100800 and miss.
  const double rssBytes = PeakKb(*ed) * 1024;
  GoalResult g{"Peak RSS: at most 1.1 MB", rssBytes <= GoalRssBytes, Fmt("%.3f MB", rssBytes / 1e6)};
  if (!g.Met) g.Detail += ": missed by " + Fmt("%.3f MB", (rssBytes - GoalRssBytes) / 1e6);
  goals.push_back(g);
  if (const ProgramRuns* before = Find(programs, "before")) {
    const std::string diff = ScreenDifference(*before, *ed);
    GoalResult c{"Screens: the same as the build before at every step", diff.empty(),
                 diff.empty() ? std::to_string(ed->Runs.size()) + " runs of " + std::to_string(acts.size()) +
                                    " steps replayed into two emulators"
                              : diff};
    // Only changes the wording in TableText, to holds or FAILS; JsonText does not write it.
    c.Check = true;
    goals.push_back(c);
  }
  return goals;
}

std::string TableText(const BenchInfo& info, const std::vector<ProgramRuns>& programs,
                      const std::vector<GoalResult>& goals) {
  std::string out;
  out += "Median of " + std::to_string(info.Runs) + " runs in an 80x25 pseudo-terminal (TERM=" + info.Term +
         ", LANG=" + info.Lang + "), " + std::to_string(info.Cores) + " cores" +
         (info.Cpu.empty() ? "" : " (" + info.Cpu + ")") + "; an action ends after " + std::to_string(info.IdleMs) +
         " ms without output.\n\n";
  const ProgramRuns* first = FirstEditor(programs);
  // Builds whose output equals the first editor's get one line after the tables instead of a table
  // with the same rows.
  std::vector<std::string> sameBytes;
  for (const ProgramRuns& p : programs) {
    if (!p.Editor || p.Runs.empty()) continue;
    // The first editor is told apart by its address; it would otherwise match itself and lose its
    // own table.
    if (&p != first && SameBytes(p, *first)) {
      sameBytes.push_back(p.Name);
      continue;
    }
    out += "Bytes written by " + p.Name + ":\n\n";
    out += "| Action | Bytes | Bound | Actual / bound | Bound: glyphs + SGR + moves + erases + modes | Changed cells in runs |\n";
    out += "|---|---:|---:|---:|---:|---:|\n";
    for (const ActionFigures& a : Actions(p))
      out += "| " + a.Name + " | " + Fmt("%.0f", a.Bytes) + " | " + Fmt("%.0f", a.Bound) + " | " +
             Fmt("%.3f", a.Ratio) + " | " + Fmt("%.0f", a.Glyphs) + " + " + Fmt("%.0f", a.Sgr) + " + " +
             Fmt("%.0f", a.Moves) + " + " + Fmt("%.0f", a.Erases) + " + " + Fmt("%.0f", a.Modes) + " | " +
             Fmt("%.0f", a.Changed) + " in " + Fmt("%.0f", a.RunsOfCells) + " |\n";
    out += "\n";
  }
  // first cannot be null inside this loop: a name is added only for an editor with runs, and then
  // FirstEditor has found one.
  for (const std::string& name : sameBytes) out += name + " wrote the same bytes as " + first->Name + ".\n";
  if (!sameBytes.empty()) out += "\n";
  out += "| Program | First frame (ms) | Fastest (ms) | Peak RSS (MB) | First frame (bytes) |\n";
  out += "|---|---:|---:|---:|---:|\n";
  for (const ProgramRuns& p : programs) {
    if (p.Runs.empty()) continue;
    // Has at least one value, since programs without runs were skipped; min_element's answer is
    // dereferenced below.
    const std::vector<double> times = Collect(p, [](const ProgramRun& r) { return r.FirstFrameMs; });
    out += "| " + p.Name + " | " + Fmt("%.3f", FirstFrameMs(p)) + " | " +
           Fmt("%.3f", *std::min_element(times.begin(), times.end())) + " | " +
           Fmt("%.3f", PeakKb(p) * 1024 / 1e6) + " | " + Fmt("%.0f", FirstBytes(p)) + " |\n";
  }
  // Needs both: the floor supplies the divisors, the first editor the names of the rows.
  if (const ProgramRuns* floor = Find(programs, "floor"); floor && first) {
    out += "\nTime of each action (ms, median), against the floor that answers with the same bytes; in\n"
           "brackets the least and the most of the rounds' ratios; last, the fastest run's time against\n"
           "the floor's fastest:\n\n| Action | floor |";
    // The heading, the alignment row and each body row all go through this list, so every editor
    // gets its three columns in the same order.
    std::vector<const ProgramRuns*> editors;
    for (const ProgramRuns& p : programs)
      if (p.Editor && !p.Runs.empty()) editors.push_back(&p);
    for (const ProgramRuns* p : editors) out += " " + p->Name + " | " + p->Name + " / floor | fastest |";
    out += "\n|---|---:|";
    for (size_t i = 0; i < editors.size(); ++i) out += "---:|---:|---:|";
    out += "\n";
    const std::vector<ActionFigures> acts = Actions(*first);
    // One index fits the floor and the editors because RunReplayOnce takes the floor through the
    // same steps.
    for (size_t a = 0; a < acts.size(); ++a) {
      const double theirs = ActionMs(*floor, a);
      out += "| " + acts[a].Name + " | " + Fmt("%.3f", theirs) + " |";
      for (const ProgramRuns* p : editors) {
        double lo, hi;
        RoundRatios(*p, *floor, a, lo, hi);
        const double ours = ActionMs(*p, a);
        // The last column sets fastest against fastest. When the floor has no time, both ratios
        // show as 0.00 instead of dividing by zero.
        const double fastest = FastestMs(*floor, a);
        out += " " + Fmt("%.3f", ours) + " | " + Fmt("%.2f", theirs > 0 ? ours / theirs : 0) + " (" + Fmt("%.2f", lo) +
               " to " + Fmt("%.2f", hi) + ") | " + Fmt("%.2f", fastest > 0 ? FastestMs(*p, a) / fastest : 0) + " |";
      }
      out += "\n";
    }
  }
  out += "\nGoals:\n";
  for (const GoalResult& g : goals)
    out += std::string("- ") + (g.Met ? (g.Check ? "holds" : "met") : (g.Check ? "FAILS" : "MISSED")) + ": " +
           g.Goal + ": " + g.Detail + "\n";
  return out;
}

std::string JsonText(const BenchInfo& info, const std::vector<ProgramRuns>& programs,
                     const std::vector<GoalResult>& goals) {
  // Text values go through JsonString, as names and paths may hold quotes and a goal's detail may
  // hold any text.
  std::string out = "{\n";
  out += "  \"runs\": " + std::to_string(info.Runs) + ",\n";
  out += "  \"cores\": " + std::to_string(info.Cores) + ",\n";
  out += "  \"cpu\": " + JsonString(info.Cpu) + ",\n";
  out += "  \"term\": " + JsonString(info.Term) + ",\n";
  out += "  \"lang\": " + JsonString(info.Lang) + ",\n";
  out += "  \"idle_ms\": " + std::to_string(info.IdleMs) + ",\n";
  out += "  \"programs\": [";
  // Tells whether a comma is due. The position in programs would not do, since a skipped first
  // entry would leave a comma at the start of the array.
  bool firstProgram = true;
  for (const ProgramRuns& p : programs) {
    if (p.Runs.empty()) continue;
    out += firstProgram ? "\n" : ",\n";
    firstProgram = false;
    std::vector<double> times = Collect(p, [](const ProgramRun& r) { return r.FirstFrameMs; });
    out += "    {\"name\": " + JsonString(p.Name) + ", \"path\": " + JsonString(p.Path) +
           ",\n     \"first_frame_ms\": " + JsonNumber(FirstFrameMs(p)) +
           ", \"first_frame_ms_min\": " + JsonNumber(*std::min_element(times.begin(), times.end())) +
           ", \"first_frame_ms_max\": " + JsonNumber(*std::max_element(times.begin(), times.end())) +
           ",\n     \"peak_rss_kib\": " + JsonNumber(PeakKb(p)) + ", \"wait4_maxrss_kib\": " + JsonNumber(Wait4Kb(p)) +
           ", \"first_frame_bytes\": " + JsonNumber(FirstBytes(p));
    // Editors and the floor have more than a first frame and get their times here, in action order
    // and without names. A peer has a single action, already given as first_frame_ms.
    if (!p.Runs.empty() && p.Runs[0].Actions.size() > 1) {
      out += ",\n     \"action_ms\": [";
      for (size_t a = 0; a < p.Runs[0].Actions.size(); ++a) out += (a ? ", " : "") + JsonNumber(ActionMs(p, a));
      out += "]";
    }
    // The byte figures against the bound are for editors only; the floor just repeats bytes an
    // editor wrote.
    if (p.Editor) {
      out += ",\n     \"actions\": [";
      bool firstAction = true;
      for (const ActionFigures& a : Actions(p)) {
        out += firstAction ? "\n" : ",\n";
        firstAction = false;
        out += "       {\"name\": " + JsonString(a.Name) + ", \"bytes\": " + JsonNumber(a.Bytes) +
               ", \"bound\": " + JsonNumber(a.Bound) + ", \"ratio\": " + JsonNumber(a.Ratio) +
               ", \"bound_glyphs\": " + JsonNumber(a.Glyphs) + ", \"bound_sgr\": " + JsonNumber(a.Sgr) +
               ", \"bound_moves\": " + JsonNumber(a.Moves) + ", \"bound_erases\": " + JsonNumber(a.Erases) +
               ", \"bound_modes\": " + JsonNumber(a.Modes) + ", \"changed_cells\": " + JsonNumber(a.Changed) +
               ", \"cell_runs\": " + JsonNumber(a.RunsOfCells) + "}";
      }
      out += "\n     ]";
    }
    out += "}";
  }
  out += "\n  ],\n  \"goals\": [";
  for (size_t i = 0; i < goals.size(); ++i)
    out += std::string(i ? ",\n" : "\n") + "    {\"goal\": " + JsonString(goals[i].Goal) +
           ", \"met\": " + (goals[i].Met ? "true" : "false") + ", \"detail\": " + JsonString(goals[i].Detail) + "}";
  out += "\n  ]\n}\n";
  return out;
}

// The keys of the Down step show as \e[B, and a byte 0x07 as \x07. Bytes from 0x80 up pass
// through, which keeps UTF-8 glyphs readable.
std::string ShowBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      // A real backslash is doubled so that it cannot be taken for the start of one of the other
      // forms.
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
