// Frames for the terminal: only the cells that look different, the fewest colour changes
// and the shortest cursor moves we know, blank runs erased where the terminal erases in the
// colour in force, the cursor placed last with the pen ready for the cell under it (so a
// typed character costs one byte).
//
// Colours as screen/ansi.h writes them: bright foregrounds are 90-97 on a terminal of 16 or
// more colours and bold on an 8-colour one. The blink bit (7) is not shown: the background
// stays 0-7. On a terminal without colours a background other than black shows as reverse
// video and a bright foreground (9-15) as bold.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "screen/ansi.h"
#include "base/cp437.h"
#include "screen/terminal_internal.h"

namespace {

constexpr int Unknown = -1;

bool Mono() { return Term.Colours < 8; }

// A short control sequence built on the stack: a cursor move or a pen change is a dozen
// bytes at most, and the candidates are many per frame.
struct Seq {
  char B[32];
  size_t N = 0;
  size_t size() const { return N; }
  Seq& operator+=(char c) {
    B[N++] = c;
    return *this;
  }
  Seq& operator+=(const char* text) {
    while (*text) B[N++] = *text++;
    return *this;
  }
  void append(const char* from, const char* to) {
    while (from != to) B[N++] = *from++;
  }
  void append(size_t count, char c) {
    while (count-- > 0) B[N++] = c;
  }
};

std::string& operator+=(std::string& out, const Seq& seq) { return out.append(seq.B, seq.N); }

// A number of a sequence built here: a count, a row, a column or an SGR parameter, all of
// them below 1000 and none negative, in decimal without a library call (found by argument
// lookup, so the colour code of screen/ansi.h writes its parameters with it too).
using ::AppendNumber;
void AppendNumber(Seq& s, int n) {
  if (n < 0 || n >= 1000) {
    ::AppendNumber<Seq>(s, n);
    return;
  }
  if (n >= 100) s += static_cast<char>('0' + n / 100);
  if (n >= 10) s += static_cast<char>('0' + n / 10 % 10);
  s += static_cast<char>('0' + n % 10);
}

size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [ n <final>, with n left out when it is 1.
size_t CsiCost(int n) { return 3 + (n != 1 ? Digits(n) : 0); }

template <typename Out>
void AppendCsi(Out& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

int Fg(int pen) { return pen & 15; }
int Bg(int pen) { return (pen >> 4) & 7; }

// What a cell looks like here: the byte to send for it, the pen it needs (background*16 +
// foreground, as this terminal can show them) and whether it shows only its background.
struct Look {
  uint8_t Ch;
  uint8_t Pen;
  bool Blank;
};

bool IsBlank(uint8_t c) { return c == 0x20 || c == 0x00; }

// What an attribute looks like here, for every attribute at once: its pen, and whether its
// foreground is its background. Made again when the terminal's colours change.
struct AttrLooks {
  int Colours = -1;       // the Term.Colours the table was made for; -1 none yet
  uint8_t Pen[256];       // the pen an attribute needs
  bool Hidden[256];       // its glyphs show nothing
};
AttrLooks Looks;

void MakeAttrLooks() {
  if (Looks.Colours == Term.Colours) return;
  Looks.Colours = Term.Colours;
  for (int at = 0; at < 256; ++at) {
    // A glyph in its own background's colour shows nothing (the windows' black frames):
    // it looks, and is sent, as a blank.
    Looks.Hidden[at] = (at & 15) == ((at >> 4) & 7);
    // Without colours: reverse for a background, bold for a bright foreground (dark
    // grey, 8, is the dim one and stays plain).
    Looks.Pen[at] = Mono() ? uint8_t(((at >> 4) & 7 ? 0x70 : 0x00) | ((at & 15) > 8 ? 0x0F : 0x07))
                           : uint8_t(at & 0x7F);
  }
}

// Only after MakeAttrLooks for the frame.
[[gnu::always_inline]] inline Look LookOf(uint8_t ch, uint8_t at) {
  const bool blank = IsBlank(ch) || Looks.Hidden[at];
  return {blank ? uint8_t(' ') : ch, Looks.Pen[at], blank};
}

[[gnu::always_inline]] inline Look LookAt(const uint8_t* cells, int col, int row) {
  const int i = (row * ScreenColumns + col) * 2;
  return LookOf(cells[i], cells[i + 1]);
}

// Two looks are the same on the screen: both blank on one background, or equal.
bool SameLook(const Look& a, const Look& b) {
  if (a.Blank || b.Blank) return a.Blank == b.Blank && Bg(a.Pen) == Bg(b.Pen);
  return a.Ch == b.Ch && a.Pen == b.Pen;
}

// Whether blanks on this background may be made by erasing: the terminal erases in the
// background colour in force, or, without colours, in its plain look.
bool CanErase(int bg) { return Term.Caps.CupIsAnsi && (Mono() ? bg == 0 : Term.EraseInColour); }

// The SGR of a pen from nothing: its colours, or without colours bold and reverse.
void AppendFullPen(Seq& s, int pen) {
  if (!Mono()) {
    AppendColourSgr(s, static_cast<uint8_t>(pen), Term.Colours >= 16);
    return;
  }
  s += SgrFromReset;
  if (Fg(pen) & 8) {
    s += ';';
    AppendNumber(s, SgrBold);
  }
  if (Bg(pen)) {
    s += ';';
    AppendNumber(s, SgrReverse);
  }
  s += 'm';
}

// The SGR of each pen from nothing, made once per pen for the terminal's colours.
struct FullPens {
  int Colours = -1;    // the Term.Colours they were made for; -1 none yet
  bool Made[128];      // Sgr[pen] is made
  Seq Sgr[128];        // by pen (background*16 + foreground)
};
FullPens Full;

const Seq& FullPen(int pen) {
  pen &= 127;  // pens are below 128; a table index in any case
  if (Full.Colours != Term.Colours) {
    Full.Colours = Term.Colours;
    std::fill(std::begin(Full.Made), std::end(Full.Made), false);
  }
  if (!Full.Made[pen]) {
    Full.Sgr[pen] = Seq{};
    AppendFullPen(Full.Sgr[pen], pen);
    Full.Made[pen] = true;
  }
  return Full.Sgr[pen];
}

// Appends the SGR that turns pen `from` (-1 unknown) into `to`: the changed parameters
// alone, or a reset and the whole pen when that is shorter.
void AppendPen(std::string& out, int from, int to) {
  if (from == to) return;
  const Seq& full = FullPen(to);
  if (from < 0) {
    out += full;
    return;
  }
  Seq part;
  part += "\x1b[";
  auto number = [&](int n) {
    if (part.size() > 2) part += ';';
    AppendNumber(part, n);
  };
  const int fg = Fg(to), bg = Bg(to), ofg = Fg(from), obg = Bg(from);
  if (Mono()) {
    // Terminals of that age know no parameter that turns one attribute off (22, 27): a
    // reset and the attributes that stay.
    if (((ofg & 8) && !(fg & 8)) || (obg && !bg)) {
      out += full;
      return;
    }
    if ((fg & 8) != (ofg & 8)) number(SgrBold);
    if ((bg != 0) != (obg != 0)) number(SgrReverse);
  } else {
    const bool sixteen = Term.Colours >= 16;
    if (!sixteen && (fg & 8) != (ofg & 8)) number(fg & 8 ? SgrBold : SgrNormalIntensity);
    const int fgParam = SgrForeground(fg, sixteen);
    if (fgParam != SgrForeground(ofg, sixteen)) number(fgParam);
    if (bg != obg) number(SgrBackground(bg));
  }
  part += 'm';
  out += part.size() < full.size() ? part : full;
}

size_t GlyphBytes(uint8_t ch, char* b) {
  if (Term.Utf8) return Cp437Utf8(ch, b);
  b[0] = Cp437Ascii(ch);
  return 1;
}

void AppendGlyph(std::string& out, uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) {  // ASCII is itself in UTF-8 and in the stand-ins alike
    out += static_cast<char>(ch);
    return;
  }
  char b[4];
  out.append(b, GlyphBytes(ch, b));
}

// The ANSI cursor address of (col, row), its 1s left out.
template <typename Out>
void AppendAnsiCup(Out& out, int col, int row) {
  out += "\x1b[";
  if (row != 0 || col != 0) AppendNumber(out, row + 1);
  if (col != 0) {
    out += ';';
    AppendNumber(out, col + 1);
  }
  out += 'H';
}

// The shortest move we know from the terminal's cursor to (col, row), terminal rows. With
// only the row known, a carriage return first makes the column known too. Without the
// ANSI form of cursor addressing, only carriage return, line feed and the entry's own cup.
void AppendMove(RenderState& r, std::string& out, int col, int row) {
  const int c0 = r.AtCol, r0 = r.AtRow;
  if (c0 == col && r0 == row) return;
  const bool ansi = Term.Caps.CupIsAnsi;
  if (!ansi) {
    // The entry's own cup, or from column 0 of the row after a carriage return by line
    // feeds, where a terminal that adds a carriage return to them lands on the same cell.
    std::string best;
    AppendEntryCup(best, col, row);
    if (r0 >= 0 && row >= r0 && col == 0 && static_cast<size_t>(1 + row - r0) < best.size()) {
      best = "\r";
      best.append(static_cast<size_t>(row - r0), '\n');
    }
    out += best;
    r.AtCol = col;
    r.AtRow = row;
    return;
  }
  // Three ways, measured before one is written: the address, a carriage return and moves
  // from column 0, and moves from where the cursor is; the first of the shortest wins.
  enum { Address, FromStart, FromHere } way = Address;
  size_t best = 3 + (row != 0 || col != 0 ? Digits(row + 1) : 0) + (col != 0 ? 1 + Digits(col + 1) : 0);
  if (r0 >= 0) {
    const size_t cr = 1 + (row > r0 && row - r0 <= 3 ? static_cast<size_t>(row - r0)
                           : row > r0              ? CsiCost(row - r0)
                           : row < r0              ? CsiCost(r0 - row)
                                                   : 0) +
                      (col > 0 ? CsiCost(col) : 0);
    if (cr < best) best = cr, way = FromStart;
  }
  if (r0 >= 0 && c0 >= 0) {
    const size_t rel = (row > r0 && c0 == 0 && row - r0 <= 3 ? static_cast<size_t>(row - r0)
                        : row > r0                          ? CsiCost(row - r0)
                                                            : 0) +
                       (row < r0 ? CsiCost(r0 - row) : 0) + (col > c0 ? CsiCost(col - c0) : 0) +
                       (col < c0 ? CsiCost(c0 - col) : 0);
    if (rel < best) best = rel, way = FromHere;
  }
  Seq s;
  if (way == Address) {
    AppendAnsiCup(s, col, row);
  } else if (way == FromStart) {
    s += "\r";
    if (row > r0 && row - r0 <= 3)
      s.append(static_cast<size_t>(row - r0), '\n');
    else if (row > r0)
      AppendCsi(s, row - r0, 'B');
    else if (row < r0)
      AppendCsi(s, r0 - row, 'A');
    if (col > 0) AppendCsi(s, col, 'C');
  } else {
    if (row > r0 && c0 == 0 && row - r0 <= 3)
      s.append(static_cast<size_t>(row - r0), '\n');  // from column 0, with or without a carriage return
    else if (row > r0)
      AppendCsi(s, row - r0, 'B');
    if (row < r0) AppendCsi(s, r0 - row, 'A');
    if (col > c0) AppendCsi(s, col - c0, 'C');
    if (col < c0) AppendCsi(s, c0 - col, 'D');
  }
  out += s;
  r.AtCol = col;
  r.AtRow = row;
}

// Bytes of a move along a row by gap cells to the right.
size_t ForwardCost(int gap) { return gap <= 0 ? 0 : CsiCost(gap); }

// Moves along a row from the cursor to col by writing again the cells between, when
// that is shorter than a cursor move and needs no colour change.
bool RewriteGap(RenderState& r, std::string& out, const uint8_t* cells, int col, int row, int trow) {
  if (r.AtRow != trow || r.AtCol < 0 || r.AtCol >= col || r.Pen < 0) return false;
  const size_t moveCost = Term.Caps.CupIsAnsi ? ForwardCost(col - r.AtCol) : 1000;
  // Every cell written costs a byte at least.
  if (static_cast<size_t>(col - r.AtCol) >= moveCost) return false;
  char b[4];
  size_t cost = 0;
  for (int c = r.AtCol; c < col; ++c) {
    const Look k = LookAt(cells, c, row);
    if (k.Blank ? Bg(k.Pen) != Bg(r.Pen) : k.Pen != r.Pen) return false;
    cost += GlyphBytes(k.Ch, b);
    if (cost >= moveCost) return false;
  }
  for (int c = r.AtCol; c < col; ++c) AppendGlyph(out, LookAt(cells, c, row).Ch);
  r.AtCol = col;
  return true;
}

// Brings the cursor to col on terminal row trow (screen row `row`) the shortest way we know:
// writing the cells between again, a cursor move, or a move to the row's start and the
// cells before col written again.
void Reach(RenderState& r, std::string& out, const uint8_t* cells, int col, int row, int trow) {
  if (r.AtCol == col && r.AtRow == trow) return;  // there already: the common case, cell after cell
  if (RewriteGap(r, out, cells, col, row, trow)) return;
  const int atCol = r.AtCol, atRow = r.AtRow;
  std::string direct;
  AppendMove(r, direct, col, trow);
  if (col > 0 && col < 8 && r.Pen >= 0 && (atRow != trow || atCol < 0 || atCol > col)) {
    r.AtCol = atCol;
    r.AtRow = atRow;
    std::string viaStart;
    AppendMove(r, viaStart, 0, trow);
    if (viaStart.size() + 1 < direct.size() && RewriteGap(r, viaStart, cells, col, row, trow) &&
        viaStart.size() < direct.size()) {
      out += viaStart;
      return;
    }
    r.AtCol = col;
    r.AtRow = trow;
  }
  out += direct;
}

// Bytes Reach would send, nothing sent.
size_t ReachCost(RenderState& r, const uint8_t* cells, int col, int row, int trow) {
  const int atCol = r.AtCol, atRow = r.AtRow;
  std::string s;
  Reach(r, s, cells, col, row, trow);
  r.AtCol = atCol;
  r.AtRow = atRow;
  return s.size();
}

// The pen for blanks on background bg: only the background changes, unless the next glyph
// written on this background wants a foreground too, which then comes in the same SGR.
int BlankPen(const RenderState& r, const Look* now, const bool* need, int from, int bg) {
  if (r.Pen >= 0 && Bg(r.Pen) == bg) return r.Pen;
  for (int c = from; c < ScreenColumns; ++c) {
    if (!need[c]) continue;
    if (Bg(now[c].Pen) != bg) break;
    if (!now[c].Blank) return now[c].Pen;
  }
  if (r.Pen < 0) return bg * 16 + 7;
  return bg * 16 + Fg(r.Pen);
}

// Sends one row's cells that look different, terminal row trow.
void RenderRow(RenderState& r, std::string& out, const uint8_t* cells, int row, int trow, bool full) {
  Look now[ScreenColumns];
  bool need[ScreenColumns];
  const uint8_t* at = cells + row * ScreenColumns * 2;
  const uint8_t* shown = r.Shown + row * ScreenColumns * 2;
  for (int c = 0; c < ScreenColumns; ++c, at += 2, shown += 2) {
    now[c] = LookOf(at[0], at[1]);
    // A cell of the same bytes looks the same; only one that differs is looked at twice.
    need[c] = full || ((at[0] != shown[0] || at[1] != shown[1]) && !SameLook(now[c], LookOf(shown[0], shown[1])));
  }
  const bool el = Term.Caps.HasEl, ech = Term.Caps.HasEch;
  int c = 0;
  while (c < ScreenColumns) {
    if (!need[c]) {
      ++c;
      continue;
    }
    const Look& k = now[c];
    const int bg = Bg(k.Pen);
    if (k.Blank && !full && (el || ech) && CanErase(bg)) {
      // The run of blanks on this background from c: end is where it stops, last the
      // last cell in it that must change, next the next such cell after the run.
      int end = c;
      while (end < ScreenColumns && now[end].Blank && Bg(now[end].Pen) == bg) ++end;
      int last = c;
      for (int i = c; i < end; ++i)
        if (need[i]) last = i;
      int next = end;
      while (next < ScreenColumns && !need[next]) ++next;
      // The erase may start earlier, on blanks of this background already shown, where
      // the cursor gets to more cheaply (the row's start after a line feed).
      int begin = c;
      while (begin > 0 && !need[begin - 1] && now[begin - 1].Blank && Bg(now[begin - 1].Pen) == bg &&
             !(r.AtRow == trow && r.AtCol >= begin))
        --begin;
      const size_t reachC = ReachCost(r, cells, c, row, trow);
      const size_t reachBegin = begin < c ? ReachCost(r, cells, begin, row, trow) : reachC;
      const size_t rest = next < ScreenColumns ? 1 : 0;
      const size_t gap = static_cast<size_t>(next - last - 1);
      const size_t spaces =
          reachC + static_cast<size_t>(last - c + 1) + (rest ? std::min(gap, ForwardCost(next - last - 1)) : 0);
      auto byEch = [&](int from) {
        return ech ? CsiCost(last - from + 1) + (rest ? ForwardCost(next - from) : 0) : SIZE_MAX / 2;
      };
      const size_t elCost = el && end == ScreenColumns ? 3 : SIZE_MAX / 2;
      const size_t echAtC = reachC + byEch(c), echAtBegin = reachBegin + byEch(begin);
      const size_t elAtC = reachC + elCost, elAtBegin = reachBegin + elCost;
      const size_t best = std::min({echAtC, echAtBegin, elAtC, elAtBegin});
      if (best < spaces) {
        const int from = (best == echAtC || best == elAtC) ? c : begin;
        Reach(r, out, cells, from, row, trow);
        const int pen = BlankPen(r, now, need, c, bg);
        AppendPen(out, r.Pen, pen);
        r.Pen = pen;
        if (best == elAtC || best == elAtBegin) {
          out += "\x1b[K";
          break;
        }
        AppendCsi(out, last - from + 1, 'X');
        c = last + 1;
        continue;
      }
    }
    // Cell after cell the cursor is there already and the pen mostly the same: no call.
    if (r.AtCol != c || r.AtRow != trow) Reach(r, out, cells, c, row, trow);
    const int pen = k.Blank ? BlankPen(r, now, need, c, bg) : k.Pen;
    if (pen != r.Pen) AppendPen(out, r.Pen, pen);
    r.Pen = pen;
    AppendGlyph(out, k.Ch);
    // At the right margin the cursor may stay or not, by terminal: ask no more of it.
    r.AtCol = c + 1 < Term.Cols && c + 1 < ScreenColumns ? c + 1 : Unknown;
    ++c;
  }
}

}  // namespace

void AppendCursorTo(std::string& out, int col, int row) {
  if (Term.Caps.CupIsAnsi)
    AppendAnsiCup(out, col, row);
  else
    AppendEntryCup(out, col, row);
}

void RenderFrame(RenderState& r, std::string& out) {
  MakeAttrLooks();
  const uint8_t* cells = ScreenBuffer;
  const int top = Term.ViewTop < 0 ? 0 : Term.ViewTop;
  const int bottom = std::min(ScreenRows, top + Term.ViewRows);  // rows on view: top to bottom - 1
  if (r.ShownValid && r.ShownTop != top) r.ShownValid = false;
  bool full = false;  // every cell of the rows on view is sent
  if (!r.ShownValid) {
    if (Mono() || Term.EraseInColour) {
      // Cleared in light grey on black (plain, without colours), the screen is blanks in
      // attribute 7: from there only the cells that differ are sent.
      if (Mono())
        out += SgrReset;
      else
        AppendColourSgr(out, 7);
      r.Pen = 7;
      for (int i = 0; i < ScreenCells; ++i) {
        r.Shown[i * 2] = ' ';
        r.Shown[i * 2 + 1] = 7;
      }
    } else {
      out += SgrReset;
      r.Pen = Unknown;
      full = true;
    }
    out += Term.Clear;  // blank screen, cursor home
    r.AtCol = r.AtRow = 0;
    r.ShownTop = top;
  }
  constexpr size_t RowBytes = ScreenColumns * 2;
  for (int row = top; row < bottom; ++row) {
    if (!full && std::memcmp(cells + row * RowBytes, r.Shown + row * RowBytes, RowBytes) == 0) continue;
    RenderRow(r, out, cells, row, row - top, full);
  }
  std::memcpy(r.Shown, cells, sizeof r.Shown);
  r.ShownValid = true;
  if (Cues.Bell) {
    out += '\a';
    Cues.Bell = false;
  }
  const int col = std::clamp(Cues.CursorCol, 0, ScreenColumns - 1);
  const int row = std::clamp(Cues.CursorRow, 0, ScreenRows - 1);
  if (row < top || row >= bottom) return;  // off the view: the cursor is not sent either
  AppendMove(r, out, col, row - top);
  // Typing goes on in the colours of the cell under the cursor: set them now, so that a
  // typed character costs only itself. A cell whose foreground is its background (a
  // black frame) is no place to type.
  const uint8_t at = cells[(row * ScreenColumns + col) * 2 + 1];
  if ((at & 15) == ((at >> 4) & 7)) return;
  const int pen = LookAt(cells, col, row).Pen;
  AppendPen(out, r.Pen, pen);
  r.Pen = pen;
}
