// Frames for the terminal: only the cells that changed, the fewest colour changes and
// the shortest cursor moves we know, the cursor placed last.
//
// Colours: the PC's attribute has blue in bit 0 and ANSI has red in bit 0, so bits 0
// and 2 swap. Bright foregrounds are 90-97 on a terminal of 16 or more colours and bold
// on an 8-colour one. The blink bit (7) is not shown: the background stays 0-7.
#include <cstdio>
#include <cstring>

#include "screen/cp437.h"
#include "screen/terminal_internal.h"

namespace {

int AnsiOf(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc >> 2) & 1); }

void AppendNumber(std::string& out, int n) {
  char b[12];
  int len = std::snprintf(b, sizeof b, "%d", n);
  out.append(b, static_cast<size_t>(len));
}

// The foreground's SGR parameter (bright as 90-97 or, on 8 colours, as 30-37 with bold apart).
int FgParam(int fg) {
  if (Term.Colours >= 16 && (fg & 8)) return 90 + AnsiOf(fg & 7);
  return 30 + AnsiOf(fg & 7);
}

// Appends the SGR that turns pen `from` (-1 unknown) into `to`.
void AppendPen(std::string& out, int from, int to) {
  if (from == to) return;
  const int fg = to & 15, bg = (to >> 4) & 7;
  const bool eight = Term.Colours < 16;
  std::string full = "\x1b[0;";
  if (eight && (fg & 8)) full += "1;";
  AppendNumber(full, FgParam(fg));
  full += ';';
  AppendNumber(full, 40 + AnsiOf(bg));
  full += 'm';
  if (from < 0) {
    out += full;
    return;
  }
  std::string part = "\x1b[";
  const int ofg = from & 15, obg = (from >> 4) & 7;
  auto sep = [&] {
    if (part.size() > 2) part += ';';
  };
  if (eight && (fg & 8) != (ofg & 8)) {
    sep();
    part += (fg & 8) ? "1" : "22";
  }
  if (FgParam(fg) != FgParam(ofg)) {
    sep();
    AppendNumber(part, FgParam(fg));
  }
  if (bg != obg) {
    sep();
    AppendNumber(part, 40 + AnsiOf(bg));
  }
  part += 'm';
  out += part.size() < full.size() ? part : full;
}

bool IsBlank(uint8_t c) { return c == 0x20 || c == 0x00; }

// A glyph in its own background's colour shows nothing (the windows' black frames):
// it looks, and is sent, as a blank.
bool LooksBlank(uint8_t ch, uint8_t at) { return IsBlank(ch) || (at & 15) == ((at >> 4) & 7); }

uint8_t ShownChar(uint8_t ch, uint8_t at) { return LooksBlank(ch, at) ? uint8_t(' ') : ch; }

// The pen a cell needs given the pen in force: a blank needs only its background, except
// from the cursor rightwards on its row, where typing follows in the blanks' own colours.
int PenFor(uint8_t ch, uint8_t attr, int pen, bool typingAhead) {
  int want = attr & 0x7F;
  if (pen >= 0 && LooksBlank(ch, attr) && !typingAhead && ((pen >> 4) & 7) == ((want >> 4) & 7)) return pen;
  return want;
}

bool TypingAhead(int col, int row) { return row == Term.WantRow && col >= Term.WantCol; }

// Two cells look the same: equal, or both blank on the same background (outside the
// typing zone, where the blanks' own colour is wanted in force).
bool SameLook(uint8_t ch, uint8_t at, uint8_t shownCh, uint8_t shownAt, bool typingAhead) {
  if (ch == shownCh && at == shownAt) return true;
  return !typingAhead && LooksBlank(ch, at) && LooksBlank(shownCh, shownAt) && ((at >> 4) & 7) == ((shownAt >> 4) & 7);
}

size_t GlyphBytes(uint8_t ch, char* b) {
  if (Term.Utf8) return Cp437Utf8(ch, b);
  b[0] = Cp437Ascii(ch);
  return 1;
}

void AppendGlyph(std::string& out, uint8_t ch) {
  char b[4];
  out.append(b, GlyphBytes(ch, b));
}

// The shortest move we know from the terminal's cursor to (col, row). With only the row
// known, a carriage return first makes the column known too.
void AppendMove(std::string& out, int col, int row) {
  const int c0 = Term.AtCol, r0 = Term.AtRow;
  if (c0 == col && r0 == row) return;
  auto csi = [](std::string& s, int n, char f) {
    s += "\x1b[";
    if (n != 1) AppendNumber(s, n);
    s += f;
  };
  std::string best = "\x1b[";
  if (row != 0 || col != 0) AppendNumber(best, row + 1);
  if (col != 0) {
    best += ';';
    AppendNumber(best, col + 1);
  }
  best += 'H';
  if (r0 >= 0) {
    // From column 0 of the row after a carriage return; line feeds only here, where
    // a terminal that adds a carriage return to them lands on the same cell.
    std::string cr = "\r";
    if (row > r0 && row - r0 <= 3)
      cr.append(static_cast<size_t>(row - r0), '\n');
    else if (row > r0)
      csi(cr, row - r0, 'B');
    else if (row < r0)
      csi(cr, r0 - row, 'A');
    if (col > 0) csi(cr, col, 'C');
    if (cr.size() < best.size()) best = cr;
  }
  if (r0 >= 0 && c0 >= 0) {
    std::string rel;
    if (row > r0) csi(rel, row - r0, 'B');
    if (row < r0) csi(rel, r0 - row, 'A');
    if (col > c0) csi(rel, col - c0, 'C');
    if (col < c0) csi(rel, c0 - col, 'D');
    if (rel.size() < best.size()) best = rel;
  }
  out += best;
  Term.AtCol = col;
  Term.AtRow = row;
}

// Moves along a row from the cursor to col by writing again the unchanged cells between,
// when that is shorter than a cursor move and needs no colour change.
bool RewriteGap(std::string& out, const uint8_t* cells, int col, int row) {
  if (Term.AtRow != row || Term.AtCol < 0 || Term.AtCol >= col || Term.Pen < 0) return false;
  const int gap = col - Term.AtCol;
  const int moveCost = gap == 1 ? 3 : (gap < 10 ? 4 : 5);
  if (gap >= moveCost) return false;
  char b[4];
  size_t cost = 0;
  for (int c = Term.AtCol; c < col; ++c) {
    const uint8_t ch = cells[(row * ScreenColumns + c) * 2], at = cells[(row * ScreenColumns + c) * 2 + 1];
    if (PenFor(ch, at, Term.Pen, TypingAhead(c, row)) != Term.Pen) return false;
    cost += GlyphBytes(ShownChar(ch, at), b);
  }
  if (cost >= static_cast<size_t>(moveCost)) return false;
  for (int c = Term.AtCol; c < col; ++c) {
    const int i = (row * ScreenColumns + c) * 2;
    AppendGlyph(out, ShownChar(cells[i], cells[i + 1]));
  }
  Term.AtCol = col;
  return true;
}

}  // namespace

void RenderFrame(std::string& out) {
  const uint8_t* cells = ScreenBuffer;
  bool full = !Term.ShownValid;
  if (full && Term.EraseInColour) {
    // Cleared in light grey on black, the screen is blanks in attribute 7: from there
    // only the cells that differ are sent.
    out += "\x1b[0;37;40m\x1b[H\x1b[2J";
    for (int i = 0; i < ScreenCells; ++i) {
      Term.Shown[i * 2] = ' ';
      Term.Shown[i * 2 + 1] = 7;
    }
    Term.Pen = 7;
    full = false;
  } else if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    Term.Pen = -1;
  }
  if (!Term.ShownValid) {
    Term.AtCol = 0;
    Term.AtRow = 0;
  }
  constexpr size_t RowBytes = ScreenColumns * 2;
  for (int row = 0; row < ScreenRows; ++row) {
    if (!full && std::memcmp(cells + row * RowBytes, Term.Shown + row * RowBytes, RowBytes) == 0) continue;
    for (int col = 0; col < ScreenColumns; ++col) {
      const int i = (row * ScreenColumns + col) * 2;
      const uint8_t ch = cells[i], at = cells[i + 1];
      if (!full && SameLook(ch, at, Term.Shown[i], Term.Shown[i + 1], TypingAhead(col, row))) continue;
      if (!RewriteGap(out, cells, col, row)) AppendMove(out, col, row);
      const int pen = PenFor(ch, at, Term.Pen, TypingAhead(col, row));
      AppendPen(out, Term.Pen, pen);
      Term.Pen = pen;
      AppendGlyph(out, ShownChar(ch, at));
      // At the right margin the cursor may stay or not, by terminal: ask no more of it.
      Term.AtCol = col + 1 < Term.Cols && col + 1 < ScreenColumns ? col + 1 : -1;
    }
  }
  std::memcpy(Term.Shown, cells, sizeof Term.Shown);
  Term.ShownValid = true;
  if (Term.Bell) {
    out += '\a';
    Term.Bell = false;
  }
  int col = Term.WantCol, row = Term.WantRow;
  if (col < 0) col = 0;
  if (row < 0) row = 0;
  if (col >= ScreenColumns) col = ScreenColumns - 1;
  if (row >= ScreenRows) row = ScreenRows - 1;
  AppendMove(out, col, row);
}

void RenderSmallNotice(std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  out += "Terminal too small: needs 80x25, this one is ";
  AppendNumber(out, Term.Cols);
  out += 'x';
  AppendNumber(out, Term.Rows);
  out += ".\x1b[2;1HPlease enlarge the window.";
  Term.Pen = -1;
  Term.AtCol = Term.AtRow = -1;
  Term.ShownValid = false;
  Term.NoticeShown = true;
}
