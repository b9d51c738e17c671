// The editor under signals and terminal changes, run for real in a pseudo-terminal:
// every fatal signal gives the tty back, leaves the alternate screen and ends with
// that signal, without touching STRINGS.DAT; a stop and a resize give the whole page
// back afterwards, and the edits made before them are still saved by F10. Run as a job
// of an interactive shell, every stop signal gives the shell its screen and modes back.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/pty/ptyprogram.h"
#include "tests/e2e/hardening_support.h"
#include "tests/e2e/terminal_support.h"

#if VLM_HAVE_EDITOR

namespace {

namespace fs = std::filesystem;

enum class Phase { ItemList, LineRead };
enum class Action { Fatal, StopContinue, ShrinkAndBack };

struct Case {
  std::string Name;
  Phase When;
  Action What;
  int Sig;  // for Fatal
};

bool PageOneUp(const VtView& v) { return v.AltScreen && PageUp(v, 0); }

// Ends a run that is going on: a line being read is finished and saved with F10; from
// the item list the editor is left without saving (Esc, then y).
void EndTheRun(PtyProgram& p, bool lineRead) {
  if (lineRead) {
    p.SendKey(VTERM_KEY_ENTER);
    p.SendKey(VTERM_KEY_FUNCTION(10));
    return;
  }
  p.SendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(p.WaitForText("Abort Configuration")) << p.View.Dump();
  p.Send("y\r");
}

// Every signal whose default action ends the process, besides those of the table below.
std::vector<std::pair<int, std::string>> MoreEndingSignals() {
  std::vector<std::pair<int, std::string>> sigs = {
      {SIGBUS, "SIGBUS"},       {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},
      {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGPIPE, "SIGPIPE"},
      {SIGXCPU, "SIGXCPU"},     {SIGXFSZ, "SIGXFSZ"}, {SIGPROF, "SIGPROF"}, {SIGVTALRM, "SIGVTALRM"},
      {SIGSYS, "SIGSYS"},       {SIGTRAP, "SIGTRAP"}, {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},
      {SIGSTKFLT, "SIGSTKFLT"},
  };
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigs.push_back({s, "SIGRTMIN+" + std::to_string(s - SIGRTMIN)});
  return sigs;
}

TEST(HardeningSignals, EveryInterruptionGivesTheTerminalBackAndKeepsTheFile) {
  std::vector<Case> cases = {
      {"SIGTERM in the item list", Phase::ItemList, Action::Fatal, SIGTERM},
      {"SIGHUP in the item list", Phase::ItemList, Action::Fatal, SIGHUP},
      {"SIGINT in the item list", Phase::ItemList, Action::Fatal, SIGINT},
      {"SIGQUIT in the item list", Phase::ItemList, Action::Fatal, SIGQUIT},
      {"SIGSEGV in the item list", Phase::ItemList, Action::Fatal, SIGSEGV},
      {"SIGTERM while a line is read", Phase::LineRead, Action::Fatal, SIGTERM},
      {"SIGHUP while a line is read", Phase::LineRead, Action::Fatal, SIGHUP},
      {"SIGINT while a line is read", Phase::LineRead, Action::Fatal, SIGINT},
      {"SIGQUIT while a line is read", Phase::LineRead, Action::Fatal, SIGQUIT},
      {"SIGSEGV while a line is read", Phase::LineRead, Action::Fatal, SIGSEGV},
      {"stop and continue in the item list", Phase::ItemList, Action::StopContinue, 0},
      {"stop and continue while a line is read", Phase::LineRead, Action::StopContinue, 0},
      {"resize to 60x20 and back in the item list", Phase::ItemList, Action::ShrinkAndBack, 0},
      {"resize to 60x20 and back while a line is read", Phase::LineRead, Action::ShrinkAndBack, 0},
  };
  for (const auto& [sig, name] : MoreEndingSignals()) cases.push_back({name + " in the item list", Phase::ItemList, Action::Fatal, sig});
  for (int sig : {SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ, SIGRTMIN, SIGRTMAX})
    cases.push_back({std::string(strsignal(sig)) + " while a line is read", Phase::LineRead, Action::Fatal, sig});
  const std::string original = KnownStrings();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Scratch dir;
    ASSERT_FALSE(dir.Path.empty());
    dir.SetDefinitions(SampleDefinitions());
    WriteFile(dir / "STRINGS.DAT", original);
    const std::set<std::string> files = ListDir(dir.Path);

    PtyProgram p;
    const termios before = p.Modes();
    PtyOptions o;
    o.Argv = {VLMSTR_PATH};
    o.Cwd = dir.Path;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitFor([&] { return PageOneUp(p.View); })) << p.View.Dump();
    ASSERT_FALSE(SameModes(before, p.Modes())) << "raw mode was never taken";
    if (k.When == Phase::LineRead) {
      p.SendKey(VTERM_KEY_ENTER);
      p.Send(Typed);
      ASSERT_TRUE(p.WaitFor([&] { return LineTyped(p.View); })) << p.View.Dump() << CursorText(p.View);
    }
    Picture shown = Take(p.View);
    // Where the list parks the cursor is its own affair; a line being read has it behind the text.
    if (k.When == Phase::ItemList) shown.Col = shown.Row = -1;

    if (k.What == Action::Fatal) {
      p.Signal(k.Sig);
      ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
      EXPECT_EQ(p.TermSignal(), k.Sig);
      EXPECT_EQ(p.ExitCode(), -1);
    } else {
      if (k.What == Action::StopContinue) {
        p.Signal(SIGTSTP);
        ASSERT_TRUE(p.WaitStopped());
        p.Pump(0);
        EXPECT_TRUE(SameModes(before, p.Modes())) << "the tty was not given back for the stop";
        EXPECT_FALSE(p.View.AltScreen);
      } else {
        p.Resize(20, 60);
        ASSERT_TRUE(p.WaitForText("Too small: needs 80x24, this is 60x20.")) << p.View.Dump();
      }
      const size_t mark = p.Output.size();
      if (k.What == Action::StopContinue)
        p.Signal(SIGCONT);
      else
        p.Resize(25, 80);
      std::string why;
      EXPECT_TRUE(p.WaitFor([&] { return SamePicture(Take(p.View), shown, &why); })) << why << "\n" << p.View.Dump();
      EXPECT_TRUE(p.View.AltScreen);
      EXPECT_FALSE(SameModes(before, p.Modes())) << "raw mode was not taken again";
      // The page comes back whole: what was written since, on its own, paints all of it.
      EXPECT_TRUE(SamePicture(PaintedBy(p.Output.substr(mark)), shown, &why)) << why;

      // The run goes on to its end.
      EndTheRun(p, k.When == Phase::LineRead);
      ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
      EXPECT_EQ(p.ExitCode(), 0);
      EXPECT_TRUE(p.View.Contains("xR/QB!")) << p.View.Dump();
    }
    EXPECT_TRUE(SameModes(before, p.Modes()));
    EXPECT_FALSE(p.View.AltScreen);
    EXPECT_TRUE(PasteModeLeft(p.Output));
    std::string expected = original;
    std::set<std::string> left = files;
    if (k.What != Action::Fatal && k.When == Phase::LineRead) {
      // Slot 0 now holds the typed line; the bytes behind it are as they were.
      expected[6] = 3;
      expected.replace(7, 3, Typed);
      // The save keeps the file as it was read in STRINGS.BAK.
      left.insert("STRINGS.BAK");
      EXPECT_EQ(ReadFile(dir / "STRINGS.BAK"), original);
    }
    EXPECT_EQ(ReadFile(dir / "STRINGS.DAT"), expected);
    EXPECT_EQ(BoardListing(dir.Path), left);
  }
}

// A hang-up with SIGHUP blocked (as a parent may leave the mask): the end of input on
// the terminal ends the run at once, in the item list and in a line being read, and
// STRINGS.DAT stays as it was.
TEST(HardeningSignals, HangUpWithSighupBlockedEndsTheRun) {
  const std::string original = KnownStrings();
  for (Phase when : {Phase::ItemList, Phase::LineRead}) {
    SCOPED_TRACE(when == Phase::ItemList ? "in the item list" : "while a line is read");
    Scratch dir;
    ASSERT_FALSE(dir.Path.empty());
    dir.SetDefinitions(SampleDefinitions());
    WriteFile(dir / "STRINGS.DAT", original);
    const std::set<std::string> files = ListDir(dir.Path);

    PtyProgram p;
    PtyOptions o;
    o.Argv = {TERMDEMO_PATH, "blockhup", VLMSTR_PATH};
    o.Cwd = dir.Path;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitFor([&] { return PageOneUp(p.View); })) << p.View.Dump();
    if (when == Phase::LineRead) {
      p.SendKey(VTERM_KEY_ENTER);
      p.Send(Typed);
      ASSERT_TRUE(p.WaitFor([&] { return LineTyped(p.View); })) << p.View.Dump();
    }
    // The far end goes away: the terminal hangs up.
    close(p.Master);
    p.Master = -1;
    ASSERT_TRUE(p.WaitExit()) << "still running after the hang-up";
    EXPECT_EQ(p.ExitCode(), ExitNoTerminal);
    EXPECT_EQ(ReadFile(dir / "STRINGS.DAT"), original);
    EXPECT_EQ(BoardListing(dir.Path), files);
  }
}

// A file of /proc/<pid>, whole; empty when the process is gone (even midway through the read).
std::string ProcFile(pid_t pid, const char* name) {
  std::string text;
  const int fd = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return n < 0 ? std::string() : text;
}

// A process's state letter ('T' stopped, 'S' sleeping ...), or 0 when it is gone.
char ProcessState(pid_t pid) {
  const std::string stat = ProcFile(pid, "stat");
  const size_t close = stat.rfind(')');  // the command name may hold blanks and parentheses
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// How often the process has been switched out: it grows when a stopped process has run.
long ContextSwitches(pid_t pid) {
  long sum = 0;
  const std::string status = ProcFile(pid, "status");
  for (size_t at = status.find("ctxt_switches:"); at != std::string::npos; at = status.find("ctxt_switches:", at + 1))
    sum += std::strtol(status.c_str() + at + 14, nullptr, 10);
  return sum;
}

enum class Back { Fg, BgThenFg };

// The editor run by an interactive shell in the pseudo-terminal, as a sysop runs it: a
// stop signal sent to its job (SIGTTIN and SIGTTOU as SIGTSTP) brings back the shell's
// screen and its modes while the job is stopped; bg leaves the job stopped and the
// terminal untouched; fg brings the editor back whole, and its keys work. (A shell is
// needed: the kernel drops a stop signal sent to an orphaned process group.) The shell
// is /bin/sh without line editing, which reads its commands in the cooked modes the
// editor must give back, and leaves the modes as it finds them.
TEST(HardeningSignals, StopSignalsToAJobGiveTheShellItsTerminal) {
  struct Case {
    std::string Name;
    int Sig;
    Phase When;
    Back How;
  } cases[] = {
      {"SIGTTIN in the item list", SIGTTIN, Phase::ItemList, Back::Fg},
      {"SIGTTOU in the item list", SIGTTOU, Phase::ItemList, Back::Fg},
      {"SIGTSTP in the item list", SIGTSTP, Phase::ItemList, Back::Fg},
      {"SIGTTIN while a line is read", SIGTTIN, Phase::LineRead, Back::Fg},
      {"SIGTTOU while a line is read, bg then fg", SIGTTOU, Phase::LineRead, Back::BgThenFg},
      {"SIGTTIN in the item list, bg then fg", SIGTTIN, Phase::ItemList, Back::BgThenFg},
      {"SIGTSTP in the item list, bg then fg", SIGTSTP, Phase::ItemList, Back::BgThenFg},
  };
  const std::string original = KnownStrings();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Scratch dir;
    ASSERT_FALSE(dir.Path.empty());
    dir.SetDefinitions(SampleDefinitions());
    WriteFile(dir / "STRINGS.DAT", original);

    PtyProgram p;
    PtyOptions o;
    o.Argv = {"/bin/sh", "-i"};
    o.Env = {"PS1=sh$ ", "ENV="};
    o.Cwd = dir.Path;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitForText("sh$")) << p.View.Dump();
    const pid_t shell = p.Pid;
    const termios shellModes = p.Modes();
    auto foreground = [&] { return tcgetpgrp(p.Master); };
    ASSERT_EQ(foreground(), shell);

    p.Send(std::string(VLMSTR_PATH) + "\n");
    ASSERT_TRUE(p.WaitFor([&] { return PageOneUp(p.View) && foreground() != shell; })) << p.View.Dump();
    const pid_t job = foreground();
    if (k.When == Phase::LineRead) {
      p.SendKey(VTERM_KEY_ENTER);
      p.Send(Typed);
      ASSERT_TRUE(p.WaitFor([&] { return LineTyped(p.View); })) << p.View.Dump();
    }
    Picture shown = Take(p.View);
    if (k.When == Phase::ItemList) shown.Col = shown.Row = -1;
    ASSERT_FALSE(SameModes(shellModes, p.Modes())) << "raw mode was never taken";

    ASSERT_EQ(kill(-job, k.Sig), 0);
    auto givenBack = [&] {
      return ProcessState(job) == 'T' && foreground() == shell && !p.View.AltScreen && p.View.Contains("sh$");
    };
    EXPECT_TRUE(p.WaitFor(givenBack)) << "state " << ProcessState(job) << "\n" << p.View.Dump();
    termios stopped = p.Modes();
    EXPECT_TRUE((stopped.c_lflag & ICANON) && (stopped.c_lflag & ECHO)) << "cooked mode not given back";
    EXPECT_TRUE(SameModes(shellModes, stopped));

    if (k.How == Back::BgThenFg) {
      // The job runs, sees it is in the background, and stops again without a byte.
      const long ran = ContextSwitches(job);
      const size_t mark = p.Output.size();
      p.Send("bg\n");
      EXPECT_TRUE(p.WaitFor([&] { return ContextSwitches(job) > ran && ProcessState(job) == 'T'; }))
          << "state " << ProcessState(job);
      p.Pump(0);
      EXPECT_EQ(p.Output.find('\x1b', mark), std::string::npos) << "the job wrote to the shell's terminal";
      EXPECT_TRUE(SameModes(shellModes, p.Modes())) << "the job set the shell's modes";
      EXPECT_FALSE(p.View.AltScreen);
    }

    const size_t mark = p.Output.size();
    p.Send("fg\n");
    std::string why;
    EXPECT_TRUE(p.WaitFor([&] { return p.View.AltScreen && SamePicture(Take(p.View), shown, &why); }))
        << why << "\n" << p.View.Dump();
    EXPECT_FALSE(p.Modes().c_lflag & ICANON) << "raw mode was not taken again";
    EXPECT_EQ(foreground(), job);
    // The page comes back whole: what was written since, on its own, paints all of it.
    EXPECT_TRUE(SamePicture(PaintedBy(p.Output.substr(mark)), shown, &why)) << why;

    // Keys work: a line being read is finished and saved with F10; from the item list
    // the page turns, and the editor is left without saving.
    if (k.When != Phase::LineRead) {
      p.SendKey(VTERM_KEY_PAGEDOWN);
      EXPECT_TRUE(p.WaitFor([&] { return PageUp(p.View, 18); })) << p.View.Dump();
    }
    EndTheRun(p, k.When == Phase::LineRead);
    EXPECT_TRUE(p.WaitFor([&] { return ProcessState(job) == 0 && foreground() == shell && p.View.Contains("xR/QB!"); }))
        << p.View.Dump();
    EXPECT_FALSE(p.View.AltScreen);
    EXPECT_TRUE(SameModes(shellModes, p.Modes()));
    std::string expected = original;
    if (k.When == Phase::LineRead) {
      expected[6] = 3;
      expected.replace(7, 3, Typed);
    }
    EXPECT_TRUE(ReadFile(dir / "STRINGS.DAT") == expected) << "STRINGS.DAT is not as saved";
    p.Send("exit\n");
    EXPECT_TRUE(p.WaitExit()) << p.View.Dump();
  }
}

}  // namespace

#endif
