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

// What a changed cell asks of the pen: its background, and its foreground unless it looks blank.
struct PenNeed {
  bool AnyFg;
  uint32_t Fg, Bg;
};

size_t IndexOf(std::vector<uint32_t>& values, uint32_t v) {
  auto it = std::find(values.begin(), values.end(), v);
  if (it != values.end()) return static_cast<size_t>(it - values.begin());
  values.push_back(v);
  return values.size() - 1;
}

// Least SGR bytes to meet the needs in order, starting from the given pen: a shortest path
// over the pens made of the colours that occur.
size_t LeastSgr(const std::vector<PenNeed>& needs, uint32_t startFg, uint32_t startBg) {
  std::vector<uint32_t> fgs{startFg}, bgs{startBg};
  for (const PenNeed& n : needs) {
    if (!n.AnyFg) IndexOf(fgs, n.Fg);
    IndexOf(bgs, n.Bg);
  }
  const size_t nf = fgs.size(), nb = bgs.size();
  constexpr size_t Inf = std::numeric_limits<size_t>::max() / 4;
  const size_t one = SgrCost(0, 0, 1, 0), two = SgrCost(0, 0, 1, 1);
  std::vector<size_t> cost(nf * nb, Inf), next(nf * nb);
  std::vector<size_t> byFg(nf), byBg(nb);
  cost[0] = 0;  // fgs[0], bgs[0] is the starting pen
  for (const PenNeed& n : needs) {
    std::fill(byFg.begin(), byFg.end(), Inf);
    std::fill(byBg.begin(), byBg.end(), Inf);
    size_t all = Inf;
    for (size_t f = 0; f < nf; ++f)
      for (size_t b = 0; b < nb; ++b) {
        const size_t c = cost[f * nb + b];
        byFg[f] = std::min(byFg[f], c);
        byBg[b] = std::min(byBg[b], c);
        all = std::min(all, c);
      }
    const size_t wantFg = n.AnyFg ? 0 : IndexOf(fgs, n.Fg), wantBg = IndexOf(bgs, n.Bg);
    for (size_t f = 0; f < nf; ++f)
      for (size_t b = 0; b < nb; ++b) {
        size_t& out = next[f * nb + b];
        if (b != wantBg || (!n.AnyFg && f != wantFg)) {
          out = Inf;
          continue;
        }
        out = std::min({cost[f * nb + b], byFg[f] + one, byBg[b] + one, all + two});
      }
    cost.swap(next);
  }
  return *std::min_element(cost.begin(), cost.end());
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
  const size_t relative = Vertical(fromRow, toRow) + Horizontal(fromCol, toCol);
  return std::min(cup, relative);
}

ByteBound LowerBound(const Snapshot& before, const Snapshot& after) {
  ByteBound b;
  std::vector<PenNeed> needs;
  int col = before.CursorCol, row = before.CursorRow;
  for (int r = 0; r < SnapRows; ++r) {
    bool inRun = false;
    for (int c = 0; c < SnapCols; ++c) {
      const SnapCell& was = CellAt(before, c, r);
      const SnapCell& now = CellAt(after, c, r);
      if (LookAlike(was, now)) {
        inRun = false;
        continue;
      }
      if (!inRun) {
        b.Moves += MoveCost(col, row, c, r);
        ++b.Runs;
        inRun = true;
      }
      const bool blank = LooksBlank(now);
      b.Glyphs += blank ? 1 : now.Glyph.size();
      needs.push_back({blank, now.Fg, now.Bg});
      ++b.Changed;
      // Without auto-wrap the cursor stays on the last column.
      col = std::min(c + 1, SnapCols - 1);
      row = r;
    }
  }
  b.Moves += MoveCost(col, row, after.CursorCol, after.CursorRow);
  b.Sgr = LeastSgr(needs, before.PenFg, before.PenBg);
  return b;
}
