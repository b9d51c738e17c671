/*
 * Drives one program once through a terminal session and records what each action cost. Keys are
 * sent, Settle waits for the expected screen, and the change in the session's counters and screen
 * gives bytes, bound and time. The editor and the floor go through the same steps; the floor
 * replays output recorded from an editor run, which must therefore come first. Peers are measured
 * on their first frame alone.
 */
#include "bench/keystrokes/scenario.h"

#include <sys/wait.h>

#include <algorithm>

#include "bench/keystrokes/session.h"

namespace {

// Screen places of the editor's layout, 0-based.
constexpr int FirstItemRow = 2, LastItemRow = 19, LabelCol = 6, ValueCol = 30, KeyBarRow = 23;

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool Contains(const Snapshot& s, const std::string& text) {
  for (int row = 0; row < SnapRows; ++row)
    if (RowText(s, row).find(text) != std::string::npos) return true;
  return false;
}

// The item row whose label is highlighted (has a background), or -1.
int HighlightRow(const Snapshot& s) {
  // The cell at column 0 below the key bar supplies the plain background to compare with. The
  // first row that differs wins.
  for (int row = FirstItemRow; row <= LastItemRow; ++row)
    if (CellAt(s, LabelCol, row).Bg != CellAt(s, 0, KeyBarRow + 1).Bg) return row;
  return -1;
}

// The item number shown at the start of a row ("19." from column 1), ASCII.
bool ItemNumberIs(const Snapshot& s, int row, const std::string& number) {
  for (size_t i = 0; i < number.size(); ++i) {
    const std::string& g = CellAt(s, static_cast<int>(i) + 1, row).Glyph;
    // A blank cell may have an empty glyph, so a space in number matches that too: " 1." wants
    // column 1 blank, "1" in column 2 and "." in column 3.
    if (g != std::string(1, number[i]) && !(number[i] == ' ' && g.empty())) return false;
  }
  return true;
}

bool PageOneShown(const Snapshot& s) {
  // Tests the title, the key bar and both ends of the list, so a partly drawn page does not pass.
  return RowText(s, 0).find("String Config Program") != std::string::npos &&
         RowText(s, KeyBarRow).find("F10: save") != std::string::npos && ItemNumberIs(s, FirstItemRow, " 1.") &&
         ItemNumberIs(s, LastItemRow, "18.") && HighlightRow(s) == FirstItemRow;
}

bool EditStarted(const Snapshot& s) {
  // The old value must be gone as well: the row has to be blank from ValueCol up to, but not
  // including, the last column.
  if (s.CursorCol != ValueCol || s.CursorRow != FirstItemRow) return false;
  for (int col = ValueCol; col < SnapCols - 1; ++col)
    if (!LooksBlank(CellAt(s, col, FirstItemRow))) return false;
  return true;
}

std::string Failure(const std::string& what, const Session& s) {
  return what + (s.Closed ? " (the program closed the terminal)" : "") + "; the screen:\n" +
         ScreenDump(Snap(s.Screen));
}

void TakeEnd(ProgramRun& run, const Session& c) {
  // Call only after ReapWithin has succeeded, as Status and Usage are filled by then. A child
  // ended by a signal gets exit code -1.
  run.Wait4MaxRssKb = c.Usage.ru_maxrss;
  run.ExitCode = WIFEXITED(c.Status) ? WEXITSTATUS(c.Status) : -1;
}

struct Step {
  const char* Name;
  std::string Keys;
  ScreenTest Expected;
};

// The measured actions after the first frame, each with the screen it must bring.
const std::vector<Step>& Steps() {
  // The order matters: each expected screen builds on the step before. PgDn puts item 19 and the
  // highlight on the first item row, Enter opens that row, and the character lands there.
  // JudgeGoals also takes the last step as the typed character.
  static const std::vector<Step> steps = {
      {"Down", "\x1b[B", [](const Snapshot& t) { return HighlightRow(t) == FirstItemRow + 1; }},
      {"PgDn", "\x1b[6~",
       [](const Snapshot& t) { return ItemNumberIs(t, FirstItemRow, "19.") && HighlightRow(t) == FirstItemRow; }},
      {"Enter (start an edit)", "\r", EditStarted},
      {"Typed character", "a",
       [](const Snapshot& t) {
         return CellAt(t, ValueCol, FirstItemRow).Glyph == "a" && t.CursorCol == ValueCol + 1;
       }},
  };
  return steps;
}

// Starts argv, waits for page 1 and takes each step in turn, its bytes, bound and time.
bool RunSteps(Session& s, const std::vector<std::string>& argv, const RunSetup& setup, ProgramRun& run) {
  // A program finds the terminal in a state it does not know: the first frame's bound
  // counts every cell, the pen and the cursor as to be set.
  Snapshot before = UnknownScreen();
  if (!StartSession(s, argv, setup.Env, setup.Dir, run.Error)) return false;

  if (!Settle(s, PageOneShown, setup.IdleMs, setup.DeadlineMs)) {
    run.Error = Failure("page 1 was not drawn", s);
    return false;
  }
  // Ends at the last byte received, so the quiet time Settle waits out is not counted: 3500000 ns
  // after exec gives 3.5 ms.
  run.FirstFrameMs = static_cast<double>(s.LastByteNs - s.ExecNs) / 1e6;
  Snapshot after = Snap(s.Screen);
  run.Actions.push_back({"First frame", "", s.Bytes, LowerBound(before, after), s.Output, run.FirstFrameMs});

  for (const Step& step : Steps()) {
    before = after;
    // Both grow over the whole session, so their values before the keys are needed to cut out this
    // step's share.
    const size_t bytesBefore = s.Bytes, outputBefore = s.Output.size();
    const int64_t sentNs = NowNs();
    SendBytes(s, step.Keys);
    if (!Settle(s, step.Expected, setup.IdleMs, setup.DeadlineMs)) {
      run.Error = Failure(std::string(step.Name) + " did not show as expected", s);
      return false;
    }
    after = Snap(s.Screen);
    run.Actions.push_back({step.Name, step.Keys, s.Bytes - bytesBefore, LowerBound(before, after),
                           s.Output.substr(outputBefore), static_cast<double>(s.LastByteNs - sentNs) / 1e6});
  }
  // Must be read while the child still runs; no step here ends it.
  run.PeakKb = PeakRssKb(s.Pid);
  return true;
}

}  // namespace

ProgramRun RunEditorOnce(const std::string& exe, const RunSetup& setup) {
  ProgramRun run;
  Session s;
  if (!RunSteps(s, {exe}, setup, run)) return run;

  // Leave without saving: end the line, Esc, Yes.
  const auto any = [](const Snapshot&) { return true; };
  // Any screen will do; this only lets the answer to Enter finish before Esc is sent.
  SendBytes(s, "\r");
  Settle(s, any, setup.IdleMs, setup.DeadlineMs);
  SendBytes(s, "\x1b");
  if (!Settle(s, [](const Snapshot& t) { return Contains(t, "Abort Configuration"); }, setup.IdleMs,
              setup.DeadlineMs)) {
    run.Error = Failure("the abort question did not come", s);
    return run;
  }
  // The abort question may have raised the peak, and the next keys end the editor.
  run.PeakKb = std::max(run.PeakKb, PeakRssKb(s.Pid));
  SendBytes(s, "y\r");
  if (!ReapWithin(s, setup.DeadlineMs)) {
    run.Error = "the editor did not end after Esc and Yes";
    return run;
  }
  TakeEnd(run, s);
  run.Ok = run.ExitCode == 0;
  if (!run.Ok) run.Error = "the editor ended with status " + std::to_string(s.Status);
  return run;
}

ProgramRun RunReplayOnce(const std::string& exe, const ProgramRun& editor, const RunSetup& setup) {
  ProgramRun run;
  // The first frame, then each step's keys and the editor's answer to them.
  std::vector<std::string> argv{exe, editor.Actions.at(0).Sent};
  // Keys and answer alternate after the first frame, so four steps make ten arguments with exe.
  for (size_t i = 1; i < editor.Actions.size(); ++i) {
    argv.push_back(editor.Actions[i].Keys);
    argv.push_back(editor.Actions[i].Sent);
  }
  Session s;
  if (!RunSteps(s, argv, setup, run)) return run;
  SendBytes(s, "\r");
  if (!ReapWithin(s, setup.DeadlineMs)) {
    run.Error = "the floor did not end after its last answer and a key";
    return run;
  }
  TakeEnd(run, s);
  run.Ok = run.ExitCode == 0;
  if (!run.Ok) run.Error = "the floor ended with status " + std::to_string(s.Status);
  return run;
}

ProgramRun RunPeerOnce(const std::vector<std::string>& argv, const std::string& expectText, const RunSetup& setup) {
  ProgramRun run;
  Session s;
  if (!StartSession(s, argv, setup.Env, setup.Dir, run.Error)) return run;
  if (!Settle(s, [&](const Snapshot& t) { return Contains(t, expectText); }, setup.IdleMs, setup.DeadlineMs)) {
    run.Error = Failure(argv[0] + " did not show \"" + expectText + "\"", s);
    return run;
  }
  run.FirstFrameMs = static_cast<double>(s.LastByteNs - s.ExecNs) / 1e6;
  run.PeakKb = PeakRssKb(s.Pid);
  ActionCost first;
  first.Name = "First frame";
  first.Bytes = s.Bytes;
  first.Sent = s.Output;
  run.Actions.push_back(first);
  SendBytes(s, "\r");
  if (!ReapWithin(s, setup.DeadlineMs)) {
    run.Error = argv[0] + " did not end after Enter";
    return run;
  }
  TakeEnd(run, s);
  // Unlike the editor and the floor, a peer may end with any exit code.
  run.Ok = true;
  return run;
}
