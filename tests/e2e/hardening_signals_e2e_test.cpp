// The editor under signals and terminal changes, run for real in a pseudo-terminal:
// every fatal signal gives the tty back, leaves the alternate screen and ends with
// that signal, without touching STRINGS.DAT; a stop and a resize give the whole page
// back afterwards, and the edits made before them are still saved by F10.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/hardening_support.h"

#if VLM_HAVE_EDITOR

namespace {

namespace fs = std::filesystem;

// STRINGS.DAT of version 1.3 whose slot k holds "|11Prompt <k> |07here", with bytes
// behind each text that are not zero, so that a save that rewrites them shows.
std::string KnownStrings() {
  return StringsFile([](int k) { return "|11Prompt " + std::to_string(k) + " |07here"; }, '\x5A');
}

// What the emulator shows: every cell's text and colours, and the cursor.
struct Picture {
  std::vector<std::string> Text;
  std::vector<int> Fg, Bg;
  int Col = -1, Row = -1;
};

Picture Take(const VtView& v) {
  Picture p;
  for (int r = 0; r < v.Rows; ++r)
    for (int c = 0; c < v.Cols; ++c) {
      p.Text.push_back(v.CellText(c, r));
      p.Fg.push_back(v.CellFg(c, r));
      p.Bg.push_back(v.CellBg(c, r));
    }
  v.Cursor(p.Col, p.Row);
  return p;
}

// Nothing shows in cell i: a blank, or a glyph drawn in its background colour.
bool Unseen(const Picture& p, size_t i) { return p.Text[i] == " " || (p.Fg[i] >= 0 && p.Fg[i] == p.Bg[i]); }

// Equal as the eye sees it, cell by cell, and the cursor unless b's is -1: cells where
// nothing shows need only the same background.
bool SamePicture(const Picture& a, const Picture& b, std::string* why = nullptr) {
  if (a.Text.size() != b.Text.size()) {
    if (why) *why = "sizes differ";
    return false;
  }
  for (size_t i = 0; i < a.Text.size(); ++i) {
    const bool same = Unseen(a, i) && Unseen(b, i) ? a.Bg[i] == b.Bg[i]
                                                   : a.Text[i] == b.Text[i] && a.Fg[i] == b.Fg[i] && a.Bg[i] == b.Bg[i];
    if (!same) {
      if (why)
        *why = "cell " + std::to_string(i % 80) + "," + std::to_string(i / 80) + ": '" + a.Text[i] + "' " +
               std::to_string(a.Fg[i]) + "/" + std::to_string(a.Bg[i]) + " against '" + b.Text[i] + "' " +
               std::to_string(b.Fg[i]) + "/" + std::to_string(b.Bg[i]);
      return false;
    }
  }
  if (b.Col >= 0 && (a.Col != b.Col || a.Row != b.Row)) {
    if (why)
      *why = "cursor " + std::to_string(a.Col) + "," + std::to_string(a.Row) + " against " + std::to_string(b.Col) +
             "," + std::to_string(b.Row);
    return false;
  }
  return true;
}

// The bytes on their own, fed to a fresh 80x25 emulator.
Picture PaintedBy(const std::string& bytes) {
  VtView v(25, 80);
  v.Feed(bytes);
  return Take(v);
}

enum class Phase { ItemList, LineRead };
enum class Action { Fatal, StopContinue, ShrinkAndBack };

struct Case {
  const char* Name;
  Phase When;
  Action What;
  int Sig;  // for Fatal
};

const char* const Typed = "qzx";  // typed into item 1's line; no prompt holds it

std::string CursorText(const VtView& v) {
  int col = -1, row = -1;
  v.Cursor(col, row);
  return "cursor at " + std::to_string(col) + "," + std::to_string(row);
}

bool PageOneUp(const VtView& v) {
  return v.AltScreen && v.RowText(0).find("VELMORAN") != std::string::npos &&
         v.RowText(2).find("Prompt 0 here") != std::string::npos &&
         v.RowText(23).find("ESC: exit") != std::string::npos;
}

// The column at which text (plain ASCII) stands on a row, or -1.
int ColumnOf(const VtView& v, int row, const std::string& text) {
  for (int c = 0; c + static_cast<int>(text.size()) <= v.Cols; ++c) {
    bool here = true;
    for (size_t i = 0; i < text.size() && here; ++i) here = v.CellText(c + static_cast<int>(i), row) == text.substr(i, 1);
    if (here) return c;
  }
  return -1;
}

// The line of item 1 is open with Typed in it and the cursor just behind it.
bool LineTyped(const VtView& v) {
  const int at = ColumnOf(v, 2, Typed);
  int col = -1, row = -1;
  v.Cursor(col, row);
  return at >= 0 && row == 2 && col == at + 3 && v.RowText(2).find("Prompt 0 here") == std::string::npos;
}

TEST(HardeningSignals, EveryInterruptionGivesTheTerminalBackAndKeepsTheFile) {
  const Case cases[] = {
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
  const std::string original = KnownStrings();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    Scratch dir;
    ASSERT_FALSE(dir.Path.empty());
    fs::copy_file(std::string(VLM_SAMPLES_DIR) + "/VLM-STR.DAT", dir / "VLM-STR.DAT");
    WriteBytes(dir / "STRINGS.DAT", original);
    const std::set<std::string> files = Entries(dir.Path);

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
        ASSERT_TRUE(p.WaitForText("Terminal too small: needs 80x25, this one is 60x20.")) << p.View.Dump();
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

      // The run goes on: a line being read is finished and saved with F10; from the
      // item list the editor is left without saving.
      if (k.When == Phase::LineRead) {
        p.SendKey(VTERM_KEY_ENTER);
        p.SendKey(VTERM_KEY_FUNCTION(10));
      } else {
        p.SendKey(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(p.WaitForText("Abort Configuration")) << p.View.Dump();
        p.Send("y\r");
      }
      ASSERT_TRUE(p.WaitExit()) << p.View.Dump();
      EXPECT_EQ(p.ExitCode(), 0);
      EXPECT_TRUE(p.View.Contains("xR/QB!")) << p.View.Dump();
    }
    EXPECT_TRUE(SameModes(before, p.Modes()));
    EXPECT_FALSE(p.View.AltScreen);
    std::string expected = original;
    std::set<std::string> left = files;
    if (k.What != Action::Fatal && k.When == Phase::LineRead) {
      // Slot 0 now holds the typed line; the bytes behind it are as they were.
      expected[6] = 3;
      expected.replace(7, 3, Typed);
      // The save keeps the file as it was read in STRINGS.BAK.
      left.insert("STRINGS.BAK");
      EXPECT_EQ(ReadBytes(dir / "STRINGS.BAK"), original);
    }
    EXPECT_EQ(ReadBytes(dir / "STRINGS.DAT"), expected);
    EXPECT_EQ(Entries(dir.Path), left);
  }
}

}  // namespace

#endif
