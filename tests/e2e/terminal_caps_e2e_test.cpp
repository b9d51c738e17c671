// The editor under the terminal types a sysop logs in with, run for real in a
// pseudo-terminal: the same cells under every one, the alternate screen only where the
// entry has it; a terminal of no known type is refused before anything shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/pty/ptyprogram.h"
#include "tests/e2e/terminal_support.h"
#include "tests/support/terminfo.h"

#if VLM_HAVE_EDITOR

namespace {

namespace fs = std::filesystem;

// The picture without its colours, for a terminal that has none.
Picture Uncoloured(Picture p) {
  for (size_t i = 0; i < p.Text.size(); ++i) {
    if (p.Fg[i] >= 0 && p.Fg[i] == p.Bg[i]) p.Text[i] = " ";  // what could not be seen is a blank
    p.Fg[i] = p.Bg[i] = -1;
  }
  return p;
}

// A terminal of the sysop's own entry in ~/.terminfo: xterm's, but it moves the cursor by
// HVP (CSI row;col f) and asks for padding, which must never reach the screen.
const char* const HvpEntry =
    "vlm-hvp|xterm moving by HVP with padding,\n"
    "  cup=\\E[%i%p1%d;%p2%df$<5>, clear=\\E[H\\E[2J$<50>, el=\\E[K$<3>, use=xterm-256color,\n";

TEST(TerminalTypes, EveryTerminalShowsTheSameCells) {
  struct Case {
    const char* Term;
    bool Alternate;     // the entry has smcup and rmcup
    bool Colours;       // the entry has colours: they are compared too
    const char* Entry;  // compiled into the run's own ~/.terminfo; null: the system's entries
    const char* Moves;  // a cursor move in the entry's own form, seen in the output
  } cases[] = {{"xterm-256color", true, true, nullptr, "\x1b[2;2H"},
               {"xterm", true, true, nullptr, nullptr},
               {"screen-256color", true, true, nullptr, nullptr},
               {"tmux-256color", true, true, nullptr, nullptr},
               {"linux", false, true, nullptr, nullptr},
               {"vt220", false, false, nullptr, nullptr},
               {"vt100", false, false, nullptr, nullptr},
               {"vlm-hvp", true, true, HvpEntry, "\x1b[2;2f"}};
  std::vector<Picture> reference;  // the first terminal's, step by step
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("TERM=") + k.Term);
    Scratch dir;
    Scratch home;
    if (k.Entry != nullptr) {
      std::string why;
      ASSERT_TRUE(CompileTerminfo(home / ".terminfo", k.Entry, why)) << why;
    }
    dir.SetDefinitions(SampleDefinitions());
    const std::string original = KnownStrings();
    WriteFile(dir / "STRINGS.DAT", original);
    PtyProgram p;
    PtyOptions o;
    o.Argv = {VLMSTR_PATH};
    o.Cwd = dir.Path;
    o.Term = k.Term;
    o.Env = {"HOME=" + home.Path};
    ASSERT_TRUE(p.Start(o)) << p.Error;
    for (size_t i = 0; i < std::size(EditSteps); ++i) {
      SCOPED_TRACE(EditSteps[i].Name);
      EditSteps[i].Keys(p);
      ASSERT_TRUE(p.WaitFor([&] { return EditSteps[i].Done(p.View); })) << p.View.Dump();
      EXPECT_EQ(p.View.AltScreen, k.Alternate);
      if (reference.size() <= i) {
        reference.push_back(Take(p.View));
      } else {
        std::string why;
        auto same = [&] {
          return k.Colours ? SamePicture(Take(p.View), reference[i], &why)
                           : SamePicture(Uncoloured(Take(p.View)), Uncoloured(reference[i]), &why);
        };
        EXPECT_TRUE(p.WaitFor(same)) << why << "\n" << p.View.Dump();
      }
    }
    p.SendKey(VTERM_KEY_FUNCTION(10));
    ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
    EXPECT_EQ(p.ExitCode(), ExitOk);
    // Left on the primary screen, or painted there: the sign-off alone, the cursor below it.
    EXPECT_EQ(p.View.RowText(0), "xR/QB!");
    for (int r = 1; r < 25; ++r) EXPECT_EQ(p.View.RowText(r), "") << "row " << r;
    int col = -1, row = -1;
    p.View.Cursor(col, row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(p.View.AltScreen);
    EXPECT_EQ(p.Output.find("\x1b[?1049") != std::string::npos, k.Alternate);
    EXPECT_EQ(p.Output.find("$<"), std::string::npos) << "padding is never sent";
    if (k.Moves != nullptr) {
      EXPECT_NE(p.Output.find(k.Moves), std::string::npos) << p.Output;
    }
    EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
    std::string expected = original;
    expected.replace(6 + 18 * 81, 4, std::string("\x03") + Typed);
    EXPECT_EQ(ReadFile(dir / "STRINGS.DAT"), expected);
  }
}

// No entry, no TERM: one line, before anything is drawn or the terminal's modes are
// touched. (One that cannot place the cursor gets the line mode.)
TEST(TerminalTypes, ATerminalOfNoKnownTypeIsRefused) {
  struct Case {
    const char* Term;
    const char* Said;
  } cases[] = {
      {"no-such-terminal",
       "vlmstr: TERM=no-such-terminal is not known here (no terminfo entry); set TERM to the terminal's type.\r\n"},
      {"", "vlmstr: TERM is not set; set it to the terminal's type (for example TERM=xterm-256color).\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("TERM=") + k.Term);
    Scratch dir;
    dir.SetDefinitions(SampleDefinitions());
    const std::set<std::string> files = ListDir(dir.Path);
    PtyProgram p;
    PtyOptions o;
    o.Argv = {VLMSTR_PATH};
    o.Cwd = dir.Path;
    o.Term = k.Term;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
    EXPECT_EQ(p.ExitCode(), ExitNoTerminal);
    EXPECT_EQ(p.Output, k.Said);
    EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
    EXPECT_EQ(ListDir(dir.Path), files) << "nothing is read or made before the refusal";
  }
}

}  // namespace

#endif
