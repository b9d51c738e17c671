// The least bytes a renderer could send to turn one terminal state (cells, cursor, pen)
// into another, in a model of what a renderer may send:
// - glyphs, each advancing the cursor; without auto-wrap the cursor stays on the last column;
// - SGR with the colour parameters 30-37, 40-47 and 90-97, one per colour that changes,
//   joined by ";" (a pen that is not known takes a reset first: ESC [ 0 ; ...);
// - cursor moves: CUP, CUU, CUD, CUF, CUB, CR, LF and BS, each the shortest form;
// - where the terminal erases in the colour in force: EL (ESC [ K) and ECH (ESC [ n X) where
//   it has them, and ED (ESC [ 2 J) before anything else;
// - the cells written row by row from the top, each row from left to right.
// Cells whose foreground equals their background look blank and count as blanks. A screen
// that is not known (the first frame's) needs every cell written or cleared, and the
// switch to the alternate screen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bench/keystrokes/snapshot.h"

struct BoundModel {
  bool EraseInColour = true;  // the terminal erases in the background in force (bce)
  bool HasEl = true;          // erase to the end of the line
  bool HasEch = true;         // erase n characters
};

struct ByteBound {
  size_t Glyphs = 0;  // bytes of the cells written (a blank-looking cell as one space)
  size_t Sgr = 0;     // bytes of the colour changes
  size_t Moves = 0;   // bytes of the cursor moves
  size_t Erases = 0;  // bytes of EL, ECH and ED
  size_t Modes = 0;   // the switch to the alternate screen, for a screen not known
  int Changed = 0;    // cells that look different
  int Runs = 0;       // runs of changed cells along a row
  size_t Total() const { return Glyphs + Sgr + Moves + Erases + Modes; }
};

ByteBound LowerBound(const Snapshot& before, const Snapshot& after, const BoundModel& model = {});

// Bytes of the shortest SGR that turns the pen (fromFg, fromBg) into (toFg, toBg):
// one two-digit parameter per colour that changes.
size_t SgrCost(uint32_t fromFg, uint32_t fromBg, uint32_t toFg, uint32_t toBg);
// Bytes of the shortest cursor move from one 0-based cell to another, among CUP, CUU,
// CUD, CUF, CUB, CR, LF and BS; from a cursor not known (-1), CUP.
size_t MoveCost(int fromCol, int fromRow, int toCol, int toRow);
