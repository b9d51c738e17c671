// The editor on terminals of the least size and below it, run for real in a
// pseudo-terminal: 80x24 shows the whole editor; below it keys are dropped, Ctrl+C
// ends the run unsaved, and back at the least size the editor goes on where it was.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/pty/ptyprogram.h"
#include "tests/e2e/terminal_support.h"

#if VLM_HAVE_EDITOR

namespace {

namespace fs = std::filesystem;

// The editor in a scratch directory over KnownStrings, on a terminal of rows x cols.
struct EditorRun {
  Scratch Dir;
  PtyProgram P;
  std::string Original = KnownStrings();

  bool Start(int rows, int cols, const char* term = "xterm-256color") {
    Dir.SetDefinitions(SampleDefinitions());
    WriteFile(Dir / "STRINGS.DAT", Original);
    PtyOptions o;
    o.Argv = {VLMSTR_PATH};
    o.Cwd = Dir.Path;
    o.Rows = rows;
    o.Cols = cols;
    o.Term = term;
    return P.Start(o);
  }
  std::string OnDisk() { return ReadFile(Dir / "STRINGS.DAT"); }
  // Sends bytes and waits until the editor has read them all.
  bool SendRead(const std::string& bytes) {
    const long before = IoCounter(P.Pid, "rchar");
    P.Send(bytes);
    return before >= 0 && P.WaitFor([&] { return IoCounter(P.Pid, "rchar") >= before + static_cast<long>(bytes.size()); });
  }
};

// The bytes an xterm sends for Enter, some text, F10 and Esc.
const std::string BlindKeys = "\rabc\x1b[21~\x1b";

enum class Phase { ItemList, LineRead };

TEST(TerminalSize, KeysBelowTheLeastSizeDoNothing) {
  struct Case {
    int Rows, Cols;
    Phase When;
  } cases[] = {{24, 79, Phase::ItemList}, {23, 80, Phase::ItemList}, {24, 79, Phase::LineRead}, {23, 80, Phase::LineRead}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.Cols) + "x" + std::to_string(k.Rows) +
                 (k.When == Phase::ItemList ? " in the item list" : " while a line is read"));
    EditorRun r;
    ASSERT_TRUE(r.Start(25, 80)) << r.P.Error;
    ASSERT_TRUE(r.P.WaitFor([&] { return PageUp(r.P.View, 0); })) << r.P.View.Dump();
    if (k.When == Phase::LineRead) {
      r.P.SendKey(VTERM_KEY_ENTER);
      r.P.Send(Typed);
      ASSERT_TRUE(r.P.WaitFor([&] { return LineTyped(r.P.View); })) << r.P.View.Dump() << CursorText(r.P.View);
    }
    Picture shown = Take(r.P.View);
    if (k.When == Phase::ItemList) shown.Col = shown.Row = -1;

    r.P.Resize(k.Rows, k.Cols);
    ASSERT_TRUE(r.P.WaitForText("Ctrl+C quits unsaved.")) << r.P.View.Dump();
    ASSERT_TRUE(r.SendRead(BlindKeys));
    // Each key alone too, so that none is taken as part of another.
    for (const char* key : {"\r", "x", "\x1b[21~", "\x1b"}) ASSERT_TRUE(r.SendRead(key));
    EXPECT_TRUE(r.P.View.Contains("Ctrl+C quits unsaved.")) << r.P.View.Dump();

    r.P.Resize(25, 80);
    std::string why;
    EXPECT_TRUE(r.P.WaitFor([&] { return SamePicture(Take(r.P.View), shown, &why); })) << why << "\n" << r.P.View.Dump();
    EXPECT_EQ(r.OnDisk(), r.Original);
    EXPECT_FALSE(r.P.Exited);

    // The editor goes on where it was: the line is finished and saved, or the editor is left.
    std::string expected = r.Original;
    if (k.When == Phase::LineRead) {
      r.P.SendKey(VTERM_KEY_ENTER);
      r.P.SendKey(VTERM_KEY_FUNCTION(10));
      expected[6] = 3;
      expected.replace(7, 3, Typed);
    } else {
      r.P.SendKey(VTERM_KEY_ESCAPE);
      ASSERT_TRUE(r.P.WaitForText("Abort Configuration")) << r.P.View.Dump();
      r.P.Send("y\r");
    }
    ASSERT_TRUE(r.P.WaitExit()) << r.P.View.Dump();
    EXPECT_EQ(r.P.ExitCode(), ExitOk);
    EXPECT_EQ(r.OnDisk(), expected);
  }
}

// Ctrl+C while the notice is up ends the run unsaved, the terminal given back.
TEST(TerminalSize, CtrlCBelowTheLeastSizeEndsUnsaved) {
  for (Phase when : {Phase::ItemList, Phase::LineRead}) {
    SCOPED_TRACE(when == Phase::ItemList ? "in the item list" : "while a line is read");
    EditorRun r;
    ASSERT_TRUE(r.Start(25, 80)) << r.P.Error;
    ASSERT_TRUE(r.P.WaitFor([&] { return PageUp(r.P.View, 0); })) << r.P.View.Dump();
    // Taken once the items are up: the lock file is made at start-up.
    const std::set<std::string> files = ListDir(r.Dir.Path);
    if (when == Phase::LineRead) {
      r.P.SendKey(VTERM_KEY_ENTER);
      r.P.Send(Typed);
      ASSERT_TRUE(r.P.WaitFor([&] { return LineTyped(r.P.View); })) << r.P.View.Dump();
    }
    r.P.Resize(24, 79);
    ASSERT_TRUE(r.P.WaitForText("Ctrl+C quits unsaved.")) << r.P.View.Dump();
    r.P.Send("\r\x1b[21~\x03");
    ASSERT_TRUE(r.P.WaitExit()) << r.P.View.Dump();
    EXPECT_EQ(r.P.ExitCode(), ExitInterrupted);
    EXPECT_TRUE(SameModes(r.P.Initial, r.P.Modes()));
    EXPECT_FALSE(r.P.View.AltScreen);
    EXPECT_TRUE(PasteModeLeft(r.P.Output));
    // The screen was not on view: none of it is written out on the primary screen.
    for (int row = 0; row < 24; ++row) EXPECT_EQ(r.P.View.RowText(row), "") << "row " << row;
    EXPECT_EQ(r.OnDisk(), r.Original);
    EXPECT_EQ(ListDir(r.Dir.Path), files);
  }
}

// At 80x24 the whole editor shows: every cell at every step is the 80x25 screen's
// rows 1 to 24, through a page change, an edit and the save; on a terminal that clears
// in the colour in force and on one that does not (every cell is sent there).
TEST(TerminalSize, EightyByTwentyFourShowsTheWholeEditor) {
  std::vector<Picture> tall;
  const std::pair<const char*, int> runs[] = {{"xterm-256color", 25}, {"xterm-256color", 24}, {"vt220", 25}, {"vt220", 24}};
  for (auto [term, rows] : runs) {
    SCOPED_TRACE(std::string(term) + ", " + std::to_string(rows) + " rows");
    if (rows == 25) tall.clear();
    EditorRun r;
    ASSERT_TRUE(r.Start(rows, 80, term)) << r.P.Error;
    for (size_t i = 0; i < std::size(EditSteps); ++i) {
      SCOPED_TRACE(EditSteps[i].Name);
      EditSteps[i].Keys(r.P);
      ASSERT_TRUE(r.P.WaitFor([&] { return EditSteps[i].Done(r.P.View); })) << r.P.View.Dump();
      if (rows == 25) {
        EXPECT_EQ(r.P.View.RowText(24), "");
        tall.push_back(Take(r.P.View, 0, 24));
      } else {
        std::string why;
        EXPECT_TRUE(r.P.WaitFor([&] { return SamePicture(Take(r.P.View), tall[i], &why); })) << why << "\n" << r.P.View.Dump();
      }
    }
    r.P.SendKey(VTERM_KEY_FUNCTION(10));
    ASSERT_TRUE(r.P.WaitExit()) << r.P.View.Dump();
    EXPECT_EQ(r.P.ExitCode(), ExitOk);
    EXPECT_EQ(r.P.View.RowText(0), "xR/QB!");
    std::string expected = r.Original;
    expected.replace(6 + 18 * 81, 4, std::string("\x03") + Typed);
    EXPECT_EQ(r.OnDisk(), expected);
  }
}

}  // namespace

#endif
