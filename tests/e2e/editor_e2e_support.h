// The editor in a pseudo-terminal: a board directory with its data files, keys in,
// screen cells out (rows and columns from 0, as everywhere in the tests; colours as the
// PC attribute).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/pty/ptyprogram.h"
#include "tests/editor/fixture_files.h"
#include "tests/support/cells.h"

namespace editore2e {

using namespace std::chrono_literals;

struct Editor {
  BoardDir Dir;
  PtyProgram P;

  void Definitions(const std::string& text) { Dir.SetDefinitions(text); }
  void FixtureDefinitions() { Definitions(ReadFile(editortest::FixtureDir() + "/VLM-STR.DAT")); }
  void Strings(const std::string& bytes) { Dir.SetStrings(bytes); }
  std::string StringsFile() { return Dir.Strings(); }

  // As user (-1: ourselves).
  bool Start(int user = -1) {
    PtyOptions o;
    o.Argv = {VLMSTR_PATH};
    o.Cwd = Dir.Path;
    o.User = user;
    return P.Start(o);
  }
  // Started and showing page 1 (the key bar is the last thing drawn).
  bool StartShown() { return Start() && P.WaitForText("ESC: exit"); }

  // The text of cells first to last (inclusive) of a row (UTF-8).
  std::string CellsText(int row, int first, int last) const {
    std::string s;
    for (int c = first; c <= last; ++c) s += P.View.CellText(c, row);
    return s;
  }
  // The attribute of a cell as background x 16 + foreground; -1 when no PC colour matches.
  int CellAttr(int col, int row) const {
    int fg = P.View.CellFg(col, row), bg = P.View.CellBg(col, row);
    int a = -1;
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < 8; ++b)
        if (TerminalPalette[f] == fg && TerminalPalette[b] == bg) a = b * 16 + f;
    return a;
  }
  bool CellsBlank(int row, int first, int last) const {
    return CellsText(row, first, last) == std::string(last - first + 1, ' ');
  }
  // Started on items of type lstr with slot 0 holding "Old text", and Enter pressed on
  // item 1: its value column is blank and the line editor waits there.
  bool StartEditingFirstItem() {
    Definitions(editortest::DefinitionsText());
    Strings(StringsBytes({{0, "Old text"}}));
    if (!StartShown()) return false;
    Key(VTERM_KEY_ENTER);
    return P.WaitFor([&] { return CellsBlank(2, 30, 78); });
  }
  // Waits until the row shows text from column first on.
  bool WaitCellsText(int row, int first, const std::string& text) {
    return P.WaitFor([&] { return CellsText(row, first, first + Columns(text) - 1) == text; });
  }
  // Waits until the label of the item on the row carries the highlight.
  bool WaitHighlightOn(int row) {
    return P.WaitFor([&] { return CellAttr(5, row) == 63 && CellAttr(28, row) == 63; });
  }
  // The number of cells a UTF-8 text takes.
  static int Columns(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
  }
  void Key(VTermKey k) { P.SendKey(k); }
  void F(int n) { P.SendKey(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n))); }
  void Type(const std::string& s) { P.Send(s); }
  // Ends the run with Esc, Yes: exit code 0.
  bool Abort() {
    Key(VTERM_KEY_ESCAPE);
    if (!P.WaitForText("Abort Configuration")) return false;
    Type("y");
    Key(VTERM_KEY_ENTER);
    return P.WaitExit() && P.ExitCode() == 0;
  }
};

}  // namespace editore2e
