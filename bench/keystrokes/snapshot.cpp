/*
 * Compares and prints screen snapshots by what a viewer would see, not by what was written.
 */
#include "bench/keystrokes/snapshot.h"

bool LooksBlank(const SnapCell& c) { return c.Glyph.empty() || c.Glyph == " " || c.Fg == c.Bg; }

bool LookAlike(const SnapCell& a, const SnapCell& b) {
  const bool blankA = LooksBlank(a), blankB = LooksBlank(b);
  // The foreground of a blank does not show, so two blanks need only the same background: a red
  // space equals a green one on black.
  if (blankA || blankB) return blankA == blankB && a.Bg == b.Bg;
  return a.Glyph == b.Glyph && a.Fg == b.Fg && a.Bg == b.Bg;
}

std::string RowText(const Snapshot& s, int row) {
  std::string out;
  for (int col = 0; col < SnapCols; ++col) {
    const SnapCell& c = CellAt(s, col, row);
    out += c.Glyph.empty() ? std::string(" ") : c.Glyph;
  }
  return out;
}

std::string ScreenDump(const Snapshot& s) {
  std::string out;
  for (int row = 0; row < SnapRows; ++row) {
    std::string line = RowText(s, row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

Snapshot UnknownScreen() {
  Snapshot s;
  s.Known = false;
  s.CursorCol = s.CursorRow = -1;
  return s;
}
