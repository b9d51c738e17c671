// Screen cells for tests: a cell put straight into the screen buffer, and the terminal
// palette's index of each PC colour, to read colours back from an emulator.
#pragma once
#include <cstdint>

#include "screen/engine.h"

// Character and attribute of the cell at (col, row), 0-based, in the screen buffer.
inline void Put(int col, int row, uint8_t ch, uint8_t attr) {
  ScreenBuffer[(row * ScreenColumns + col) * 2] = ch;
  ScreenBuffer[(row * ScreenColumns + col) * 2 + 1] = attr;
}

// Terminal (ANSI) palette index of each PC colour 0-15; backgrounds use the first 8.
inline constexpr int TerminalPalette[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
