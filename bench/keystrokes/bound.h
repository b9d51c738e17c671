// The least bytes a renderer could send to turn one screen into another: the glyphs of
// the cells that look different, the fewest colour changes (SGR) to write them in row
// order, and one cursor move per gap between runs of them. Cells whose foreground equals
// their background look blank and count as blanks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bench/keystrokes/snapshot.h"

struct ByteBound {
  size_t Glyphs = 0;  // UTF-8 bytes of the changed cells, a blank-looking cell as one space
  size_t Sgr = 0;     // least SGR bytes for their colours, written in row order
  size_t Moves = 0;   // least cursor moves: to the first run, between runs, to the final cursor
  int Changed = 0;    // cells that look different
  int Runs = 0;       // runs of changed cells along a row
  size_t Total() const { return Glyphs + Sgr + Moves; }
};

ByteBound LowerBound(const Snapshot& before, const Snapshot& after);

// Bytes of the shortest SGR that turns the pen (fromFg, fromBg) into (toFg, toBg):
// one two-digit parameter per colour that changes.
size_t SgrCost(uint32_t fromFg, uint32_t fromBg, uint32_t toFg, uint32_t toBg);
// Bytes of the shortest cursor move from one 0-based cell to another, among CUP, CUU,
// CUD, CUF, CUB, CR, LF and BS.
size_t MoveCost(int fromCol, int fromRow, int toCol, int toRow);
