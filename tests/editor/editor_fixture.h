// Headless runs of the editor: a scratch directory with the data files, scripted
// keys, the run until Halt, then the cells.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "base/exit_codes.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "editor/typedchecks.h"
#include "input/keyboard.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "tests/editor/fixture_files.h"
#include "tests/support/cells.h"
#include "tests/support/halt_catch.h"
#include "tests/support/keyscript.h"

namespace editortest {

// Exit code of a headless run whose scripted keys ran out while it waited for one.
constexpr int WaitingForKey = KeysExhaustedExit;

// The keys, the data areas, the open windows and the page view of a headless run closed
// again, so that another can start.
inline void EndEditorRun() {
  ClearKeys();
  while (DataAreaStack.Depth > 0) PopDataArea();
  // Boxes first, then the status and the main window: the reverse of opening.
  for (Window* w : {&TypedChecks.PickerWindow, &Editor.BoxWindow, &Editor.StatusWindow, &Editor.MainWindow})
    if (w->Handle != 0 && WindowStack.Depth > 0) {
      SelectWindow(*w);
      CloseWindow();
    }
  ResetPageView();
}

// Trailing blanks removed.
inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The value preview of a screen row: from column 30 to the last inner column, trimmed.
inline std::string ValueAt(int row) { return Trimmed(CellsText(row, 30, 78)); }

// The screen row whose label carries the highlight; -1 when none, -2 when several.
inline int HighlightRow() {
  int found = -1;
  for (int row = 2; row <= 19; ++row) {
    bool lit = true;
    for (int col = 5; col <= 28; ++col) lit = lit && CellAttr(col, row) == 63;
    if (lit) found = found >= 0 ? -2 : row;
    EXPECT_NE(CellAttr(29, row), 63) << "highlight runs past the label on row " << row;
  }
  return found;
}

// The help row (row 21) from column 1, trimmed.
inline std::string HelpRow() { return Trimmed(CellsText(21, 1, 78)); }
inline std::string Centred(const std::string& s) { return std::string(40 - s.size() / 2, ' ') + s; }

// The message row (row 22) from column 1, trimmed.
inline std::string MessageRow() { return Trimmed(CellsText(22, 1, 78)); }

struct EditorRun : ::testing::Test {
  BoardDir Dir;
  std::string OldCwd;

  void SetUp() override {
    BeginRun();
    char buf[4096];
    OldCwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    ASSERT_EQ(::chdir(Dir.Path.c_str()), 0);
  }
  void TearDown() override {
    EndRun();
    ASSERT_EQ(::chdir(OldCwd.c_str()), 0);
  }
  // One case of a table: ends the run before and starts afresh in the same directory.
  void Restart() {
    EndRun();
    BeginRun();
  }

  // Halt caught and no keys left over.
  void BeginRun() {
    CatchHalt();
    ClearKeys();
  }
  // The keys, the data areas, the open windows and the page view of the run before cleared.
  void EndRun() { EndEditorRun(); }

  // Removes everything in the scratch directory.
  void ClearDir() {
    MakeRemovable(Dir.Path);
    for (auto& e : std::filesystem::directory_iterator(Dir.Path)) std::filesystem::remove_all(e.path());
  }
  void UseDefinitions(const std::string& text) { Dir.SetDefinitions(text); }
  void UseFixtureDefinitions() { UseDefinitions(ReadFile(FixtureDir() + "/VLM-STR.DAT")); }
  void UseStrings(const std::string& bytes) { Dir.SetStrings(bytes); }
  std::string StringsFile() { return Dir.Strings(); }

  // Runs the editor from start-up on the scripted keys; the exit code it ended with.
  int Run(std::string_view script) {
    PushScript(script);
    try {
      RunEditor();
    } catch (const HaltCalled& h) {
      return h.Code;
    }
    return -1;
  }
};

}  // namespace editortest
