// The line editor's model: the text, the cursor and the scroll of one line, and what each
// key does to them. Pasted characters go in at the cursor like typed ones but never act as keys.
#include "input/lineeditor.h"

#include <algorithm>

#include "base/cp437.h"

int16_t LineMaxLength = 80;
PString<255> PresetLine{};
int16_t LineStartCol = 0;
int16_t LineEndCol = 0;
int16_t LineRow = 0;

namespace {

constexpr int LineCapacity = 255;
constexpr int ScrollMargin = 5;

bool IsWordLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int Length(const LineEdit& e) { return static_cast<int>(e.Line.size()); }

// The character at a 1-based position.
unsigned char At(const LineEdit& e, int pos) { return static_cast<unsigned char>(e.Line[pos - 1]); }

// Keeps the cursor in the line and about ScrollMargin cells from either edge of the view.
void ApplyScrollRules(LineEdit& e) {
  int len = Length(e);
  if (e.Cursor < 1) e.Cursor = 1;
  if (e.Cursor > len + 1) e.Cursor = len + 1;
  if (e.Cursor - ScrollMargin < e.Scroll) e.Scroll = e.Cursor - ScrollMargin;
  if (e.Cursor - e.Visible + ScrollMargin > e.Scroll) e.Scroll = e.Cursor - e.Visible + ScrollMargin;
  if (len - e.Visible + 1 < e.Scroll) e.Scroll = len - e.Visible + 1;
  if (e.Scroll > e.Cursor) e.Scroll = e.Cursor;
  if (e.Cursor - e.Visible > e.Scroll) e.Scroll = e.Cursor - e.Visible;
  if (e.Scroll < 1) e.Scroll = 1;
}

void DeleteAtCursor(LineEdit& e) {
  if (e.Cursor <= Length(e)) e.Line.erase(static_cast<size_t>(e.Cursor - 1), 1);
}

// Stops on the first letter of a word: a letter with a non-letter in front of it.
bool AtWordStart(const LineEdit& e) { return !IsWordLetter(At(e, e.Cursor - 1)) && IsWordLetter(At(e, e.Cursor)); }

void WordLeft(LineEdit& e) {
  if (e.Cursor == 1) return;
  --e.Cursor;
  while (e.Cursor > 1 && !(e.Cursor <= Length(e) && AtWordStart(e))) --e.Cursor;
}

void WordRight(LineEdit& e) {
  if (e.Cursor > Length(e)) return;
  ++e.Cursor;
  while (e.Cursor <= Length(e) && !AtWordStart(e)) ++e.Cursor;
}

void DeleteWord(LineEdit& e) {
  while (e.Cursor <= Length(e) && IsWordLetter(At(e, e.Cursor))) DeleteAtCursor(e);
  while (e.Cursor <= Length(e) && !IsWordLetter(At(e, e.Cursor))) DeleteAtCursor(e);
}

// Puts a printable character in at the cursor while the line is shorter than its limit.
void Insert(LineEdit& e, uint8_t c) {
  if (c < 32 || c == 127) return;
  if (Length(e) < e.Limit) {
    e.Line.insert(e.Line.begin() + (e.Cursor - 1), static_cast<char>(c));
    ++e.Cursor;
  }
}

void ActOnCharacter(LineEdit& e, uint8_t c) {
  switch (c) {
    case CharBackspace:
      if (e.Cursor > 1) {
        --e.Cursor;
        DeleteAtCursor(e);
      }
      return;
    case CharCtrlT:
    case CharCtrlBackspace:
      DeleteWord(e);
      return;
    case CharEsc:  // start again from an empty line
      e.Line.clear();
      return;
    default:
      Insert(e, c);
      return;
  }
}

void ActOnScan(LineEdit& e, uint8_t scan) {
  switch (scan) {
    case ScanHome:
    case ScanPgUp:
      e.Cursor = 1;
      break;
    case ScanLeft: --e.Cursor; break;
    case ScanRight: ++e.Cursor; break;
    case ScanEnd:
    case ScanPgDn:
      e.Cursor = Length(e) + 1;
      break;
    case ScanDel: DeleteAtCursor(e); break;
    case ScanCtrlLeft: WordLeft(e); break;
    case ScanCtrlRight: WordRight(e); break;
    case ScanCtrlEnd:  // cut at the cursor, which is within 1 .. length + 1 here
      e.Line.resize(static_cast<size_t>(e.Cursor - 1));
      break;
    default: break;
  }
}

}  // namespace

void SetLineSpan(int16_t startCol, int16_t endCol, int16_t row) {
  LineStartCol = startCol;
  LineEndCol = endCol;
  LineRow = row;
}

void SetPresetLine(std::string_view text) { PresetLine.Assign(text); }

LineEdit BeginLineEdit(int col, int row, int width) {
  LineEdit e;
  e.Line = PresetLine.Str();
  e.Limit = std::min<int>(LineMaxLength, LineCapacity);
  if (LineStartCol == 0)
    SetLineSpan(static_cast<int16_t>(col), static_cast<int16_t>(width), static_cast<int16_t>(row));
  e.StartCol = LineStartCol;
  e.EndCol = LineEndCol;
  e.Row = LineRow;
  e.Scroll = 1;
  e.Cursor = 1;
  e.Visible = e.EndCol - e.StartCol - 1;
  ApplyScrollRules(e);
  // The settings hold for one read, however it ends.
  LineStartCol = 0;
  LineMaxLength = 80;
  PresetLine.Assign("");
  return e;
}

bool LineEditKey(LineEdit& e, KeyPress k) {
  if (k.Pasted)  // pasted text is only ever text: no character of it acts as a key
    Insert(e, k.Char);
  else if (k.Char == CharEnter)
    return false;
  else if (k.Char != 0)
    ActOnCharacter(e, k.Char);
  else
    ActOnScan(e, k.Scan);
  ApplyScrollRules(e);
  return true;
}

std::string LineEditCells(const LineEdit& e) {
  std::string cells;
  if (e.Visible <= 0) return cells;
  const int len = Length(e);
  const int shown = std::clamp(len - e.Scroll + 1, 0, e.Visible);
  if (shown > 0) cells.assign(e.Line, static_cast<size_t>(e.Scroll - 1), static_cast<size_t>(shown));
  for (char& c : cells) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  const int blanks = e.Visible - len + e.Scroll - 1;
  if (blanks > 0) cells.append(static_cast<size_t>(blanks), ' ');
  return cells;
}

int LineEditCursorCol(const LineEdit& e) { return e.StartCol + e.Cursor - e.Scroll; }
