// The cost model behind the bench's ratios: shortest SGR, shortest cursor moves, and the
// bound between two screens.
#include <gtest/gtest.h>

#include "bench/keystrokes/bound.h"

namespace {

constexpr uint32_t Black = 0x000000, Grey = 0xE0E0E0, White = 0xFFFFFF, Blue = 0x0000E0, Cyan = 0x00E0E0;

Snapshot Blank() {
  Snapshot s;
  for (SnapCell& c : s.Cells) c = {" ", Grey, Black};
  s.PenFg = Grey;
  s.PenBg = Black;
  return s;
}

void Put(Snapshot& s, int col, int row, const std::string& glyph, uint32_t fg, uint32_t bg) {
  CellAt(s, col, row) = {glyph, fg, bg};
}

TEST(SgrCost, OneParameterPerColourThatChanges) {
  struct Case {
    uint32_t FromFg, FromBg, ToFg, ToBg;
    size_t Bytes;
  } cases[] = {
      {Grey, Black, Grey, Black, 0},  // nothing to say
      {Grey, Black, White, Black, 5}, // ESC [ 9 7 m
      {Grey, Black, Grey, Blue, 5},   // ESC [ 4 4 m
      {Grey, Black, White, Cyan, 8},  // ESC [ 9 7 ; 4 6 m
  };
  for (const Case& c : cases) EXPECT_EQ(SgrCost(c.FromFg, c.FromBg, c.ToFg, c.ToBg), c.Bytes);
}

TEST(MoveCost, ShortestOfTheStandardMoves) {
  struct Case {
    int FromCol, FromRow, ToCol, ToRow;
    size_t Bytes;
  } cases[] = {
      {0, 0, 0, 0, 0},      // already there
      {10, 5, 11, 5, 3},    // ESC [ C
      {10, 5, 25, 5, 5},    // ESC [ 1 5 C
      {10, 5, 9, 5, 1},     // BS
      {10, 5, 5, 5, 4},     // ESC [ 5 D beats five BS and CR ESC [ 5 C
      {10, 5, 0, 5, 1},     // CR
      {10, 5, 10, 6, 1},    // LF
      {10, 5, 0, 6, 2},     // CR LF
      {10, 5, 10, 4, 3},    // ESC [ A
      {0, 0, 0, 24, 5},     // ESC [ 2 4 B beats ESC [ 2 5 H
      {50, 3, 30, 20, 8},   // ESC [ 2 1 ; 3 1 H beats ESC [ 1 7 B ESC [ 2 0 D
      {5, 5, 0, 0, 3},      // ESC [ H
      {40, 10, 2, 0, 5},    // ESC [ ; 3 H beats ESC [ 1 0 A CR ESC [ 2 C
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveCost(c.FromCol, c.FromRow, c.ToCol, c.ToRow), c.Bytes)
        << c.FromCol << "," << c.FromRow << " to " << c.ToCol << "," << c.ToRow;
}

// Rows 0 and 1 full of text on both screens, so that clearing the screen first never pays.
void KeepRows(Snapshot& s) {
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < SnapCols; ++col) Put(s, col, row, "k", Grey, Black);
}

TEST(LowerBound, CountsGlyphsColoursMovesAndErases) {
  struct Case {
    const char* Name;
    void (*Change)(Snapshot& before, Snapshot& after);
    BoundModel Model;
    size_t Glyphs, Sgr, Moves, Erases;
    int Changed, Runs;
  } cases[] = {
      {"nothing changed", [](Snapshot&, Snapshot&) {}, {}, 0, 0, 0, 0, 0, 0},
      {"a typed character in the pen in force",
       [](Snapshot& b, Snapshot& a) {
         b.CursorCol = 30, b.CursorRow = 2;
         Put(a, 30, 2, "a", Grey, Black);
         a.CursorCol = 31, a.CursorRow = 2;
       },
       {}, 1, 0, 0, 0, 1, 1},
      {"a typed character in another colour, the pen left so",
       [](Snapshot& b, Snapshot& a) {
         b.CursorCol = 30, b.CursorRow = 2;
         Put(a, 30, 2, "a", White, Black);
         a.CursorCol = 31, a.CursorRow = 2;
         a.PenFg = White;
       },
       {}, 1, 5, 0, 0, 1, 1},
      {"the pen put back after a glyph in another colour",
       [](Snapshot& b, Snapshot& a) {
         b.CursorCol = 30, b.CursorRow = 2;
         Put(a, 30, 2, "a", White, Black);
         a.CursorCol = 31, a.CursorRow = 2;
       },
       {}, 1, 10, 0, 0, 1, 1},
      {"two runs on a row",
       [](Snapshot&, Snapshot& a) {
         for (int col : {10, 11, 12, 20, 21}) Put(a, col, 0, "x", Grey, Black);
         a.CursorCol = 22;
       },
       {}, 5, 0, 5 + 4, 0, 5, 2},  // ESC [ 1 0 C, then ESC [ 7 C; the cursor ends where writing did
      {"a glyph in its own background looks blank",
       [](Snapshot&, Snapshot& a) { Put(a, 3, 3, "x", Black, Black); }, {}, 0, 0, 0, 0, 0, 0},
      {"a blank that changes background needs no foreground",
       [](Snapshot& b, Snapshot& a) {
         b.PenFg = White;
         Put(a, 0, 0, " ", Cyan, Blue);
         a.CursorCol = 1;
         a.PenFg = White, a.PenBg = Blue;
       },
       {}, 1, 5, 0, 0, 1, 1},
      {"one SGR for both colours beats two",
       [](Snapshot&, Snapshot& a) {
         Put(a, 0, 0, " ", Grey, Blue);
         Put(a, 1, 0, "x", White, Blue);
         a.CursorCol = 2;
         a.PenFg = White, a.PenBg = Blue;
       },
       {}, 2, 8, 0, 0, 2, 1},
      {"a glyph of three UTF-8 bytes",
       [](Snapshot&, Snapshot& a) {
         Put(a, 0, 0, "\xe2\x96\xa0", Grey, Black);
         a.CursorCol = 1;
       },
       {}, 3, 0, 0, 0, 1, 1},
      {"the last column, then the next row",
       [](Snapshot& b, Snapshot& a) {
         b.CursorCol = 79;
         Put(a, 79, 0, "x", Grey, Black);
         Put(a, 0, 1, "y", Grey, Black);
         a.CursorCol = 1, a.CursorRow = 1;
       },
       {}, 2, 0, 2, 0, 2, 2},  // no wrap: CR LF after column 80
      {"the cursor put back after the change",
       [](Snapshot& b, Snapshot& a) {
         b.CursorCol = 5, b.CursorRow = 5;
         Put(a, 5, 5, "x", Grey, Black);
         a.CursorCol = 0, a.CursorRow = 0;
       },
       {}, 1, 0, 3, 0, 1, 1},  // ESC [ H
      {"blanks to the end of a row: erase in line",
       [](Snapshot& b, Snapshot& a) {
         KeepRows(b), KeepRows(a);
         for (int col = 10; col < 60; ++col) Put(b, col, 3, "x", Grey, Black);
       },
       {}, 0, 0, 3 + 3, 3, 50, 1},  // LF LF LF, ESC [ K from column 1 (already blank there), ESC [ H
      {"blanks inside a row: erase characters, then move on",
       [](Snapshot& b, Snapshot& a) {
         KeepRows(b), KeepRows(a);
         for (int col = 10; col < 40; ++col) Put(b, col, 3, "x", Grey, Black);
         for (int col = 60; col < 80; ++col) Put(b, col, 3, "k", Grey, Black), Put(a, col, 3, "k", Grey, Black);
         Put(a, 45, 3, "z", Grey, Black);
         a.CursorCol = 46, a.CursorRow = 3;
       },
       {}, 1, 0, 3 + 5, 5, 31, 2},  // LF LF LF, ESC [ 4 0 X from column 1, ESC [ 4 5 C, z
      {"without el and ech the blanks are written",
       [](Snapshot& b, Snapshot& a) {
         KeepRows(b), KeepRows(a);
         for (int col = 10; col < 60; ++col) Put(b, col, 3, "x", Grey, Black);
       },
       {true, false, false}, 50, 0, 7 + 3, 0, 50, 1},
      {"a terminal that erases in its own colours is not erased on",
       [](Snapshot& b, Snapshot& a) {
         KeepRows(b), KeepRows(a);
         for (int col = 10; col < 60; ++col) Put(b, col, 3, "x", Grey, Black);
       },
       {false, true, true}, 50, 0, 7 + 3, 0, 50, 1},
      {"a whole screen of blanks: clear it",
       [](Snapshot& b, Snapshot&) {
         for (int row = 0; row < SnapRows; ++row)
           for (int col = 0; col < SnapCols; col += 2) Put(b, col, row, "x", Grey, Black);
       },
       {}, 0, 0, 0, 4, 1000, 1000},  // ESC [ 2 J
  };
  for (const Case& c : cases) {
    Snapshot before = Blank(), after = Blank();
    c.Change(before, after);
    const ByteBound b = LowerBound(before, after, c.Model);
    EXPECT_EQ(b.Glyphs, c.Glyphs) << c.Name;
    EXPECT_EQ(b.Sgr, c.Sgr) << c.Name;
    EXPECT_EQ(b.Moves, c.Moves) << c.Name;
    EXPECT_EQ(b.Erases, c.Erases) << c.Name;
    EXPECT_EQ(b.Modes, 0u) << c.Name;
    EXPECT_EQ(b.Changed, c.Changed) << c.Name;
    EXPECT_EQ(b.Runs, c.Runs) << c.Name;
  }
}

TEST(LowerBound, AScreenNotKnownIsClearedWithThePenSetAndTheAlternateScreen) {
  const Snapshot after = Blank();
  const ByteBound b = LowerBound(UnknownScreen(), after);
  EXPECT_EQ(b.Modes, 8u);   // ESC [ ? 1 0 4 9 h
  EXPECT_EQ(b.Sgr, 10u);    // ESC [ 0 ; 3 7 ; 4 0 m
  EXPECT_EQ(b.Erases, 4u);  // ESC [ 2 J
  EXPECT_EQ(b.Moves, 3u);   // ESC [ H: where the cursor was is not known
  EXPECT_EQ(b.Glyphs, 0u);
}

}  // namespace
