#include "bench/keystrokes/bound.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

size_t Digits(int n) {
  size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// ESC [ n <final>, n left out when it is 1.
size_t CsiCount(int n) { return 3 + (n > 1 ? Digits(n) : 0); }

size_t Horizontal(int from, int to) {
  if (to == from) return 0;
  if (to > from) return CsiCount(to - from);
  const size_t back = std::min(static_cast<size_t>(from - to), CsiCount(from - to));  // BS or CUB
  const size_t home = 1 + (to > 0 ? CsiCount(to) : 0);                                  // CR, then CUF
  return std::min(back, home);
}

size_t Vertical(int from, int to) {
  if (to == from) return 0;
  if (to > from) return std::min(static_cast<size_t>(to - from), CsiCount(to - from));  // LF or CUD
  return CsiCount(from - to);
}

constexpr size_t Inf = std::numeric_limits<size_t>::max() / 4;
constexpr uint32_t NotKnown = 0xFF000000;  // a colour that is not known: no RGB value
constexpr size_t EdBytes = 4;              // ESC [ 2 J
constexpr size_t ElBytes = 3;              // ESC [ K
constexpr size_t AltScreenBytes = 8;       // ESC [ ? 1 0 4 9 h

// A cost split by kind, compared by its total.
struct Cost {
  size_t Total = Inf, Glyphs = 0, Sgr = 0, Moves = 0, Erases = 0;
};

Cost Plus(const Cost& c, size_t glyphs, size_t sgr, size_t moves, size_t erases) {
  if (c.Total >= Inf) return c;
  return {c.Total + glyphs + sgr + moves + erases, c.Glyphs + glyphs, c.Sgr + sgr, c.Moves + moves,
          c.Erases + erases};
}

void Keep(Cost& slot, const Cost& c) {
  if (c.Total < slot.Total) slot = c;
}

// The pens made of the colours that occur: index = foreground index * backgrounds + background index.
struct Pens {
  std::vector<uint32_t> Fgs, Bgs;
  size_t Unknown = SIZE_MAX;  // the starting pen when it is not known

  size_t Count() const { return Fgs.size() * Bgs.size(); }
  static size_t IndexIn(std::vector<uint32_t>& v, uint32_t c) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) return static_cast<size_t>(it - v.begin());
    v.push_back(c);
    return v.size() - 1;
  }
  size_t Of(uint32_t fg, uint32_t bg) const {
    const size_t f = static_cast<size_t>(std::find(Fgs.begin(), Fgs.end(), fg) - Fgs.begin());
    const size_t b = static_cast<size_t>(std::find(Bgs.begin(), Bgs.end(), bg) - Bgs.begin());
    return f * Bgs.size() + b;
  }
  uint32_t Fg(size_t p) const { return Fgs[p / Bgs.size()]; }
  uint32_t Bg(size_t p) const { return Bgs[p % Bgs.size()]; }
};

size_t PenChange(const Pens& pens, size_t from, size_t to) {
  if (from == to) return 0;
  if (from == pens.Unknown) {
    // ESC [ 0 then ; and a parameter per colour that is set.
    return 4 + 3 * static_cast<size_t>((pens.Fg(to) != NotKnown) + (pens.Bg(to) != NotKnown));
  }
  return SgrCost(pens.Fg(from), pens.Bg(from), pens.Fg(to), pens.Bg(to));
}

// Lets every pen be reached from every other by the cheapest SGR: same foreground or same
// background (one parameter), or both (two). The unknown pen is left as it is.
void RelaxPens(Cost* h, const Pens& pens) {
  const size_t nf = pens.Fgs.size(), nb = pens.Bgs.size();
  std::vector<Cost> byFg(nf), byBg(nb);
  Cost all;
  for (size_t f = 0; f < nf; ++f)
    for (size_t b = 0; b < nb; ++b) {
      const size_t p = f * nb + b;
      if (p == pens.Unknown || h[p].Total >= Inf) continue;
      Keep(byFg[f], h[p]);
      Keep(byBg[b], h[p]);
      Keep(all, h[p]);
    }
  if (all.Total >= Inf) return;
  const size_t one = SgrCost(0, 0, 1, 0), two = SgrCost(0, 0, 1, 1);
  for (size_t f = 0; f < nf; ++f)
    for (size_t b = 0; b < nb; ++b) {
      const size_t p = f * nb + b;
      if (p == pens.Unknown) continue;
      Keep(h[p], Plus(byFg[f], 0, one, 0, 0));
      Keep(h[p], Plus(byBg[b], 0, one, 0, 0));
      Keep(h[p], Plus(all, 0, two, 0, 0));
    }
}

struct Variant {
  const Snapshot* Before;  // cells as they are; nullptr: every cell blank on ClearBg
  bool Known;              // false: every cell must be written
  uint32_t ClearBg;
  std::vector<Cost> Start; // per pen, after what comes before the first cell
};

Cost Run(const Variant& v, const Snapshot& before, const Snapshot& after, const Pens& pens, const BoundModel& m) {
  const size_t P = pens.Count();
  // The states after the last row with changes: per pen and cursor column, on row er.
  std::vector<Cost> end(P * SnapCols);
  bool cursorKnown = before.CursorCol >= 0 && before.CursorRow >= 0;
  int er = cursorKnown ? before.CursorRow : -1;
  const int startCol = cursorKnown ? std::clamp(before.CursorCol, 0, SnapCols - 1) : 0;
  for (size_t p = 0; p < P; ++p) end[p * SnapCols + static_cast<size_t>(startCol)] = v.Start[p];

  std::vector<Cost> h((SnapCols + 1) * P);
  std::vector<Cost> next(P * SnapCols);
  for (int r = 0; r < SnapRows; ++r) {
    bool need[SnapCols];
    int first = -1;
    for (int c = 0; c < SnapCols; ++c) {
      const SnapCell& now = CellAt(after, c, r);
      if (!v.Known) {
        need[c] = true;
      } else if (v.Before == nullptr) {
        need[c] = !(LooksBlank(now) && now.Bg == v.ClearBg);
      } else {
        need[c] = !LookAlike(CellAt(*v.Before, c, r), now);
      }
      if (need[c] && first < 0) first = c;
    }
    if (first < 0) continue;

    // Blank runs: the length of the run of blanks on one background from each cell, and
    // the last cell from each that must change.
    int run[SnapCols + 1], lastNeed[SnapCols + 1];
    run[SnapCols] = 0;
    lastNeed[SnapCols] = -1;
    for (int c = SnapCols - 1; c >= 0; --c) {
      const SnapCell& now = CellAt(after, c, r);
      const bool blank = LooksBlank(now);
      run[c] = !blank ? 0 : (c + 1 < SnapCols && LooksBlank(CellAt(after, c + 1, r)) &&
                             CellAt(after, c + 1, r).Bg == now.Bg)
                                ? run[c + 1] + 1
                                : 1;
      lastNeed[c] = need[c] ? (lastNeed[c + 1] >= 0 ? lastNeed[c + 1] : c) : lastNeed[c + 1];
    }

    std::fill(h.begin(), h.end(), Cost{});
    std::fill(next.begin(), next.end(), Cost{});
    for (int ec = 0; ec < SnapCols; ++ec)
      for (size_t p = 0; p < P; ++p) {
        const Cost& e = end[p * SnapCols + static_cast<size_t>(ec)];
        if (e.Total >= Inf) continue;
        for (int t = 0; t <= first; ++t) {
          const size_t move = cursorKnown ? MoveCost(ec, er, t, r) : MoveCost(-1, -1, t, r);
          Keep(h[static_cast<size_t>(t) * P + p], Plus(e, 0, 0, move, 0));
        }
      }

    for (int c = 0; c <= SnapCols; ++c) {
      Cost* hc = &h[static_cast<size_t>(c) * P];
      if (c < SnapCols) RelaxPens(hc, pens);
      const bool restDone = c == SnapCols || lastNeed[c] < 0;
      if (restDone)
        for (size_t p = 0; p < P; ++p) Keep(next[p * SnapCols + static_cast<size_t>(std::min(c, SnapCols - 1))], hc[p]);
      if (c == SnapCols) break;
      const SnapCell& now = CellAt(after, c, r);
      const bool blank = LooksBlank(now);
      const size_t own = blank ? SIZE_MAX : pens.Of(now.Fg, now.Bg);
      for (size_t p = 0; p < P; ++p) {
        const Cost& here = hc[p];
        if (here.Total >= Inf) continue;
        const bool onBg = pens.Bg(p) == now.Bg;
        // Write the cell.
        if (blank ? onBg : p == own)
          Keep(h[static_cast<size_t>(c + 1) * P + p], Plus(here, blank ? 1 : now.Glyph.size(), 0, 0, 0));
        // Move right over cells that are as they should be, or erase the ones that must
        // become blanks on this pen's background first and then move.
        const bool erase = blank && onBg && m.EraseInColour;
        int last = -1;
        for (int c2 = c + 1; c2 < SnapCols; ++c2) {
          if (need[c2 - 1]) last = c2 - 1;
          if (last < 0) {
            Keep(h[static_cast<size_t>(c2) * P + p], Plus(here, 0, 0, CsiCount(c2 - c), 0));
            continue;
          }
          if (!erase || !m.HasEch || last - c + 1 > run[c]) break;
          Keep(h[static_cast<size_t>(c2) * P + p], Plus(here, 0, 0, CsiCount(c2 - c), CsiCount(last - c + 1)));
        }
        // End the row by erasing what is left to change.
        if (erase && lastNeed[c] >= c && lastNeed[c] - c + 1 <= run[c]) {
          Cost& slot = next[p * SnapCols + static_cast<size_t>(c)];
          if (m.HasEch) Keep(slot, Plus(here, 0, 0, 0, CsiCount(lastNeed[c] - c + 1)));
          if (m.HasEl && run[c] == SnapCols - c) Keep(slot, Plus(here, 0, 0, 0, ElBytes));
        }
      }
    }
    end.swap(next);
    er = r;
    cursorKnown = true;
  }

  // The cursor and the pen where the after state has them.
  const size_t target = pens.Of(after.PenFg, after.PenBg);
  Cost best;
  for (int ec = 0; ec < SnapCols; ++ec)
    for (size_t p = 0; p < P; ++p) {
      const Cost& e = end[p * SnapCols + static_cast<size_t>(ec)];
      if (e.Total >= Inf) continue;
      const size_t move = cursorKnown ? MoveCost(ec, er, after.CursorCol, after.CursorRow)
                                      : MoveCost(-1, -1, after.CursorCol, after.CursorRow);
      Keep(best, Plus(e, 0, PenChange(pens, p, target), move, 0));
    }
  return best;
}

}  // namespace

size_t SgrCost(uint32_t fromFg, uint32_t fromBg, uint32_t toFg, uint32_t toBg) {
  const int params = (fromFg != toFg) + (fromBg != toBg);
  if (params == 0) return 0;
  return 3 + 2 * static_cast<size_t>(params) + static_cast<size_t>(params - 1);
}

size_t MoveCost(int fromCol, int fromRow, int toCol, int toRow) {
  if (fromCol == toCol && fromRow == toRow) return 0;
  // CUP with the parameters that are 1 left out: ESC [ H, ESC [ r H, ESC [ ; c H, ESC [ r ; c H.
  const size_t cup = 3 + (toRow > 0 ? Digits(toRow + 1) : 0) + (toCol > 0 ? 1 + Digits(toCol + 1) : 0);
  if (fromCol < 0 || fromRow < 0) return cup;
  const size_t relative = Vertical(fromRow, toRow) + Horizontal(fromCol, toCol);
  return std::min(cup, relative);
}

ByteBound LowerBound(const Snapshot& before, const Snapshot& after, const BoundModel& model) {
  ByteBound b;
  // What changes, cell by cell; a screen not known counts against a blank one.
  static const Snapshot blankScreen = [] {
    Snapshot s;
    for (SnapCell& c : s.Cells) c = {" ", 0xE0E0E0, 0x000000};
    return s;
  }();
  const Snapshot& was = before.Known ? before : blankScreen;
  for (int r = 0; r < SnapRows; ++r) {
    bool inRun = false;
    for (int c = 0; c < SnapCols; ++c) {
      if (LookAlike(CellAt(was, c, r), CellAt(after, c, r))) {
        inRun = false;
        continue;
      }
      ++b.Changed;
      if (!inRun) ++b.Runs;
      inRun = true;
    }
  }

  Pens pens;
  for (const SnapCell& c : after.Cells) {
    if (!LooksBlank(c)) Pens::IndexIn(pens.Fgs, c.Fg);
    Pens::IndexIn(pens.Bgs, c.Bg);
  }
  Pens::IndexIn(pens.Fgs, after.PenFg);
  Pens::IndexIn(pens.Bgs, after.PenBg);
  const uint32_t startFg = before.Known ? before.PenFg : NotKnown, startBg = before.Known ? before.PenBg : NotKnown;
  Pens::IndexIn(pens.Fgs, startFg);
  Pens::IndexIn(pens.Bgs, startBg);
  const size_t P = pens.Count(), start = pens.Of(startFg, startBg);
  if (!before.Known) pens.Unknown = start;

  // Without clearing first: the starting pen, and every pen it can turn into.
  Variant plain{&before, before.Known, 0, std::vector<Cost>(P)};
  for (size_t p = 0; p < P; ++p) plain.Start[p] = Plus(Cost{0}, 0, PenChange(pens, start, p), 0, 0);
  Cost best = Run(plain, before, after, pens, model);
  if (model.EraseInColour) {
    // Clearing the whole screen first, in each background that occurs.
    std::vector<uint32_t> bgs;
    for (const SnapCell& c : after.Cells) Pens::IndexIn(bgs, c.Bg);
    for (uint32_t bg : bgs) {
      Variant clear{nullptr, true, bg, std::vector<Cost>(P)};
      for (size_t p = 0; p < P; ++p)
        if (pens.Bg(p) == bg) clear.Start[p] = Plus(Cost{0}, 0, PenChange(pens, start, p), 0, EdBytes);
      const Cost c = Run(clear, before, after, pens, model);
      Keep(best, c);
    }
  }
  b.Glyphs = best.Glyphs;
  b.Sgr = best.Sgr;
  b.Moves = best.Moves;
  b.Erases = best.Erases;
  b.Modes = before.Known ? 0 : AltScreenBytes;
  return b;
}
