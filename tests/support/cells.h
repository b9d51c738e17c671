// Screen cells for tests: a cell put straight into the screen buffer, the text of cells
// read back, and the terminal palette's index of each PC colour, to read colours back
// from an emulator. Rows and columns count from 0 everywhere in the tests, as the engine
// and the terminal layer count them (the emulator, VtView, too): (0, 0) is the top left.
#pragma once
#include <cstdint>
#include <string>

#include "screen/engine.h"

// The characters of cells first to last (inclusive) of the row, in the screen buffer;
// CellChar and CellAttr (screen/engine.h) read one cell.
inline std::string CellsText(int row, int first = 0, int last = ScreenColumns - 1) {
  std::string s;
  for (int c = first; c <= last; ++c) s.push_back(static_cast<char>(CellChar(c, row)));
  return s;
}
// Every cell from first to last of the row is a blank.
inline bool CellsBlank(int row, int first = 0, int last = ScreenColumns - 1) {
  return CellsText(row, first, last) == std::string(last - first + 1, ' ');
}

// Character and attribute of the cell at (col, row) in the screen buffer.
inline void Put(int col, int row, uint8_t ch, uint8_t attr) {
  ScreenBuffer[(row * ScreenColumns + col) * 2] = ch;
  ScreenBuffer[(row * ScreenColumns + col) * 2 + 1] = attr;
}

// Terminal (ANSI) palette index of each PC colour 0-15; backgrounds use the first 8.
inline constexpr int TerminalPalette[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
