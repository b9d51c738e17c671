// What a terminal shows at one moment: its cells, its cursor and the colours in force.
// Plain data, so the cost model can be tested without an emulator.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int SnapCols = 80, SnapRows = 25;

struct SnapCell {
  std::string Glyph;        // UTF-8 of what the cell shows; empty for a cell never written
  uint32_t Fg = 0xF0F0F0;   // foreground as 0xRRGGBB, reverse video already applied
  uint32_t Bg = 0x000000;   // background as 0xRRGGBB
};

struct Snapshot {
  std::array<SnapCell, SnapCols * SnapRows> Cells;  // row by row
  int CursorCol = 0, CursorRow = 0;                  // where the next glyph goes; -1: not known
  uint32_t PenFg = 0xF0F0F0, PenBg = 0x000000;       // colours the next glyph gets
  bool Known = true;                                 // false: what the cells and the pen are is not known
};

// A terminal as a program finds it: screen, pen and cursor not known.
Snapshot UnknownScreen();

inline const SnapCell& CellAt(const Snapshot& s, int col, int row) { return s.Cells[row * SnapCols + col]; }
inline SnapCell& CellAt(Snapshot& s, int col, int row) { return s.Cells[row * SnapCols + col]; }

// A cell shows nothing but its background: no glyph, a space, or a glyph in its own background.
bool LooksBlank(const SnapCell& c);
// Two cells look alike on the screen.
bool LookAlike(const SnapCell& a, const SnapCell& b);
// The glyphs of a row, a blank for every empty cell, trailing blanks kept.
std::string RowText(const Snapshot& s, int row);
// Every row, trailing blanks cut, for messages.
std::string ScreenDump(const Snapshot& s);
