// The bound against the renderer's own frames: for a table of screen pairs, the bytes the
// terminal layer sends to turn one into the other, fed to an emulator, are never fewer than
// the bound the model finds for the same two emulator states. If they were, the model
// would be missing something a renderer can do.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bench/keystrokes/bound.h"
#include "bench/keystrokes/session.h"
#include "screen/engine.h"
#include "screen/terminal.h"
#include "screen/terminal_internal.h"
#include "tests/support/cells.h"

namespace {

void Text(int col, int row, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size() && col + static_cast<int>(i) < ScreenColumns; ++i)
    Put(col + static_cast<int>(i), row, static_cast<uint8_t>(s[i]), attr);
}

void Fill(uint8_t attr) {
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, ' ', attr);
}

// A page as the editor draws one: a banner, numbered items with coloured previews of
// varying length, a help line and a key bar.
void Page(int first, int highlight) {
  Fill(7);
  Text(0, 0, "\xFE\xFE\xFE\xDE", 0x0F);
  Text(4, 0, " \xFA VELMORAN Prompts and Help  /  Config \xFA ", 0x1F);
  for (int i = 0; i < 18; ++i) {
    const int n = first + i, row = 2 + i;
    Text(1, row, std::to_string(n) + ".", 0x0F);
    Text(6, row, " Item " + std::to_string(n * 7 % 13) + " name ", i == highlight ? 0x3F : 0x07);
    const int len = (n * 11) % 45 + 3;
    for (int c = 0; c < len; ++c)
      Put(30 + c, row, static_cast<uint8_t>('a' + (n + c) % 26), static_cast<uint8_t>(1 + (n + c / 7) % 15));
  }
  Text(13, 21, "Help for the item " + std::to_string(first + highlight), 0x07);
  Text(4, 23, " F1: edit  F10: save  PGUP: prev page  PGDN: next page  ESC: exit ", 0x1F);
}

void Box() {
  for (int r = 8; r <= 12; ++r)
    for (int c = 20; c <= 60; ++c) Put(c, r, r == 8 || r == 12 ? 0xC4 : (c == 20 || c == 60 ? 0xB3 : ' '), 0x3F);
  Text(28, 10, "Abort Configuration? (y/N)", 0x3F);
}

// The emulator's state after a frame; frames are rendered for xterm-256color.
struct Rendered {
  VtView View{SnapRows, SnapCols};
  size_t Bytes = 0;
  void Present() {
    std::string frame;
    TermPresentTo(frame);
    View.Feed(frame);
    Bytes = frame.size();
  }
};

struct Pair {
  const char* Name;
  void (*Before)();
  void (*After)();
  int CursorCol, CursorRow;  // of the after screen
};

TEST(BoundAgainstRenderer, TheRendererNeverSendsFewerBytesThanTheBound) {
  const Pair pairs[] = {
      {"highlight moves down", [] { Page(1, 0); }, [] { Page(1, 1); }, 1, 1},
      {"next page", [] { Page(1, 0); }, [] { Page(19, 0); }, 50, 19},
      {"page back", [] { Page(19, 5); }, [] { Page(1, 0); }, 1, 1},
      {"an edit starts: the value column cleared",
       [] { Page(1, 0); },
       [] {
         Page(1, 0);
         for (int c = 30; c < 79; ++c) Put(c, 2, ' ', 0x0F);
       },
       30, 2},
      {"a character typed", [] {
         Page(1, 0);
         for (int c = 30; c < 79; ++c) Put(c, 2, ' ', 0x0F);
       },
       [] {
         Page(1, 0);
         for (int c = 30; c < 79; ++c) Put(c, 2, ' ', 0x0F);
         Put(30, 2, 'a', 0x0F);
       },
       31, 2},
      {"a box opens", [] { Page(1, 3); }, [] {
         Page(1, 3);
         Box();
       },
       55, 10},
      {"the box closes", [] {
         Page(1, 3);
         Box();
       },
       [] { Page(1, 3); }, 1, 1},
      {"a blank screen", [] { Page(1, 0); }, [] { Fill(7); }, 0, 0},
      {"a blue screen", [] { Page(1, 0); }, [] { Fill(0x1F); }, 0, 24},
      {"from a blue screen", [] { Fill(0x1F); }, [] { Page(19, 2); }, 79, 24},
  };
  TermSetRendering(256, true, true);
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.Name);
    Rendered r;
    // First frame: from a terminal the renderer knows nothing of.
    p.Before();
    TermSetCursor(0, 0);
    TermInvalidate();
    Snapshot before = UnknownScreen();
    r.Present();
    Snapshot shown = Snap(r.View);
    ByteBound first = LowerBound(before, shown);
    EXPECT_GE(r.Bytes, first.Total() - first.Modes) << "first frame";

    p.After();
    TermSetCursor(p.CursorCol, p.CursorRow);
    r.Present();
    const Snapshot after = Snap(r.View);
    const ByteBound b = LowerBound(shown, after);
    EXPECT_GE(r.Bytes, b.Total()) << b.Glyphs << " + " << b.Sgr << " + " << b.Moves << " + " << b.Erases;

    // And the frame did show the after screen: the same as drawing it from nothing.
    Rendered fresh;
    TermInvalidate();
    fresh.Present();
    const Snapshot whole = Snap(fresh.View);
    for (int row = 0; row < SnapRows; ++row)
      for (int col = 0; col < SnapCols; ++col)
        ASSERT_TRUE(LookAlike(CellAt(after, col, row), CellAt(whole, col, row))) << col << "," << row;
    EXPECT_EQ(after.CursorCol, p.CursorCol);
    EXPECT_EQ(after.CursorRow, p.CursorRow);
  }
}

// Random changes of every size, as in the renderer's own emulator check.
TEST(BoundAgainstRenderer, RandomChangesNeverBeatTheBound) {
  TermSetRendering(256, true, true);
  std::mt19937 rng(7);
  Rendered r;
  Page(1, 0);
  TermSetCursor(0, 0);
  TermInvalidate();
  r.Present();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Snapshot before = Snap(r.View);
    const int count = round % 3 == 0 ? 1 : round % 3 == 1 ? 30 : 400;
    for (int k = 0; k < count; ++k) {
      const int i = static_cast<int>(rng() % ScreenCells);
      const uint8_t ch = rng() % 2 ? ' ' : static_cast<uint8_t>('a' + rng() % 26);
      const uint8_t at = static_cast<uint8_t>(rng() % 2 ? 0x07 + 0x10 * (rng() % 2) : rng() & 0x7F);
      Put(i % ScreenColumns, i / ScreenColumns, ch, at);
    }
    TermSetCursor(static_cast<int>(rng() % 80), static_cast<int>(rng() % 25));
    r.Present();
    const ByteBound b = LowerBound(before, Snap(r.View));
    EXPECT_GE(r.Bytes, b.Total()) << b.Glyphs << " + " << b.Sgr << " + " << b.Moves << " + " << b.Erases;
  }
}

}  // namespace

namespace {

// Frames after changes show what a whole repaint shows, on every kind of terminal the
// layer knows: colours or none, erasing in colour or not, el and ech or not, 24 rows on view.
TEST(RendererFrames, ChangesShowWhatAWholeRepaintShows) {
  struct Kind {
    const char* Name;
    int Colours;
    bool Bce, El, Ech;
    int ViewTop, ViewRows;
  } kinds[] = {
      {"256 colours", 256, true, true, true, 0, 25},  {"8 colours", 8, true, true, true, 0, 25},
      {"no bce", 16, false, true, true, 0, 25},        {"no el, no ech", 16, true, false, false, 0, 25},
      {"no colours", -1, false, true, true, 0, 25},    {"24 rows from row 2", 256, true, true, true, 1, 24},
      {"24 rows from row 1", -1, true, false, true, 0, 24},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Name);
    TermSetRendering(k.Colours, true, k.Bce);
    Term.Caps.HasEl = k.El;
    Term.Caps.HasEch = k.Ech;
    Term.ViewTop = k.ViewTop;
    Term.ViewRows = k.ViewRows;
    std::mt19937 rng(11);
    VtView v(k.ViewRows, SnapCols);
    Page(1, 0);
    TermSetCursor(0, 1);
    TermInvalidate();
    std::string frame;
    TermPresentTo(frame);
    v.Feed(frame);
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      if (round % 5 == 4) {
        Page(1 + round, round % 18);
      } else {
        const int count = round % 2 ? 3 : 200;
        for (int n = 0; n < count; ++n) {
          const int i = static_cast<int>(rng() % ScreenCells);
          const uint8_t ch = rng() % 2 ? ' ' : static_cast<uint8_t>(rng() % 4 ? 'a' + rng() % 26 : rng());
          Put(i % ScreenColumns, i / ScreenColumns, ch, static_cast<uint8_t>(rng() % 3 ? 0x07 + 0x10 * (rng() % 2) : rng()));
        }
      }
      TermSetCursor(static_cast<int>(rng() % 80), k.ViewTop + static_cast<int>(rng() % k.ViewRows));
      frame.clear();
      TermPresentTo(frame);
      v.Feed(frame);
      VtView whole(k.ViewRows, SnapCols);
      TermInvalidate();
      frame.clear();
      TermPresentTo(frame);
      whole.Feed(frame);
      const Snapshot a = Snap(v), b = Snap(whole);
      for (int row = 0; row < k.ViewRows; ++row)
        for (int col = 0; col < SnapCols; ++col) {
          ASSERT_TRUE(LookAlike(CellAt(a, col, row), CellAt(b, col, row))) << col << "," << row;
          if (!LooksBlank(CellAt(b, col, row))) {
            ASSERT_EQ(v.CellBold(col, row), whole.CellBold(col, row)) << col << "," << row;
          }
        }
      ASSERT_EQ(a.CursorCol, b.CursorCol);
      ASSERT_EQ(a.CursorRow, b.CursorRow);
    }
  }
  TermSetRendering(16, true, true);
  Term.Caps.HasEl = Term.Caps.HasEch = true;
  Term.ViewTop = 0;
  Term.ViewRows = ScreenRows;
}

}  // namespace
