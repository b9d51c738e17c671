// The line editor: the line source of the console input. Each line a reader asks
// for is typed into a one-line field on the current window and delivered with CR LF.
// Pasted characters go in at the cursor like typed ones but never act as keys.
#include "input/lineeditor.h"

#include <algorithm>

#include "input/keyboard.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "screen/winout.h"

int16_t LineMaxLength = 80;
PString<255> PresetLine{};
int16_t LineStartCol = 0;
int16_t LineEndCol = 0;
int16_t LineRow = 0;
uint32_t LineRedrawCount = 0;
LineEditOutcome LastLineOutcome{};

namespace {

constexpr int InputBufferSize = 258;
constexpr int LineCapacity = 255;
constexpr int ScrollMargin = 5;

// The console input's buffer: finished lines wait here for the reader.
struct ConsoleInputState {
  char Buffer[InputBufferSize];  // the last delivered line and its CR LF
  uint16_t Pos;                  // read position
  uint16_t End;                  // end of the characters not yet read
};
ConsoleInputState ConsoleInput;


// One read in progress.
struct EditState {
  std::string Line;  // the text being edited, at most LineCapacity
  int Cursor;        // 1 .. length + 1: Del removes here, typing inserts in front
  int Scroll;        // first character shown, at least 1
  int Visible;       // characters shown: LineEndCol - LineStartCol - 1
};

bool IsWordLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int Length(const EditState& e) { return static_cast<int>(e.Line.size()); }

// The character at a 1-based position.
unsigned char At(const EditState& e, int pos) { return static_cast<unsigned char>(e.Line[pos - 1]); }

// Keeps the cursor in the line and about ScrollMargin cells from either edge of the view.
void ApplyScrollRules(EditState& e) {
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

void Redraw(const EditState& e) {
  ++LineRedrawCount;
  WinGotoXY(static_cast<uint8_t>(LineStartCol), static_cast<uint8_t>(LineRow));
  int len = Length(e);
  if (e.Visible > 0) {
    int shown = std::clamp(len - e.Scroll + 1, 0, e.Visible);
    std::string cells;
    if (shown > 0) cells.assign(e.Line, static_cast<size_t>(e.Scroll - 1), static_cast<size_t>(shown));
    for (char& c : cells) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
    int blanks = e.Visible - len + e.Scroll - 1;
    if (blanks > 0) cells.append(static_cast<size_t>(blanks), ' ');
    WinOutput << cells;
  }
  WinGotoXY(static_cast<uint8_t>(LineStartCol + e.Cursor - e.Scroll), static_cast<uint8_t>(LineRow));
  PlaceCursor();
}

void DeleteAtCursor(EditState& e) {
  if (e.Cursor <= Length(e)) e.Line.erase(static_cast<size_t>(e.Cursor - 1), 1);
}

// Stops on the first letter of a word: a letter with a non-letter in front of it.
bool AtWordStart(const EditState& e) { return !IsWordLetter(At(e, e.Cursor - 1)) && IsWordLetter(At(e, e.Cursor)); }

void WordLeft(EditState& e) {
  if (e.Cursor == 1) return;
  --e.Cursor;
  while (e.Cursor > 1 && !(e.Cursor <= Length(e) && AtWordStart(e))) --e.Cursor;
}

void WordRight(EditState& e) {
  if (e.Cursor > Length(e)) return;
  ++e.Cursor;
  while (e.Cursor <= Length(e) && !AtWordStart(e)) ++e.Cursor;
}

void DeleteWord(EditState& e) {
  while (e.Cursor <= Length(e) && IsWordLetter(At(e, e.Cursor))) DeleteAtCursor(e);
  while (e.Cursor <= Length(e) && !IsWordLetter(At(e, e.Cursor))) DeleteAtCursor(e);
}

// Puts a printable character in at the cursor while the line is shorter than its limit.
void Insert(EditState& e, uint8_t c) {
  if (c < 32 || c == 127) return;
  int limit = std::min<int>(LineMaxLength, LineCapacity);
  if (Length(e) < limit) {
    e.Line.insert(e.Line.begin() + (e.Cursor - 1), static_cast<char>(c));
    ++e.Cursor;
  }
}

void ActOnCharacter(EditState& e, uint8_t c) {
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

void ActOnScan(EditState& e, uint8_t scan) {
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

void InstallLineEditor() {
  LineStartCol = 0;
  LineMaxLength = 80;
  PresetLine.Assign("");
  ConsoleInput.Pos = ConsoleInput.End = 0;
}

void SetLineSpan(int16_t startCol, int16_t endCol, int16_t row) {
  LineStartCol = startCol;
  LineEndCol = endCol;
  LineRow = row;
}

void SetPresetLine(std::string_view text) { PresetLine.Assign(text); }

int16_t LineInput() {
  if (ConsoleInput.Pos != ConsoleInput.End) return 0;
  PushDataArea();
  SetCursorFollow(false);
  SetAttr(static_cast<uint16_t>(CurrentWindow->InputAttr));

  EditState e;
  e.Line = PresetLine.Str();
  if (LineStartCol == 0) {
    LineStartCol = WinWhereX();
    LineRow = WinWhereY();
    LineEndCol = CurrentWindow->Width;
  }
  e.Scroll = 1;
  e.Cursor = 1;
  e.Visible = LineEndCol - LineStartCol - 1;

  for (;;) {
    ApplyScrollRules(e);
    if (!KeyPressed()) Redraw(e);
    KeyPress k = TakeKey();
    if (k.Pasted)  // pasted text is only ever text: no character of it acts as a key
      Insert(e, k.Char);
    else if (k.Char == CharEnter)
      break;
    else if (k.Char != 0)
      ActOnCharacter(e, k.Char);
    else
      ActOnScan(e, k.Scan);
  }
  Redraw(e);
  LastLineOutcome = {static_cast<int16_t>(e.Cursor), static_cast<int16_t>(e.Scroll)};

  // The whole line and its CR LF always fit: 255 + 2 of the 258 bytes.
  std::copy(e.Line.begin(), e.Line.end(), ConsoleInput.Buffer);
  size_t n = e.Line.size();
  ConsoleInput.Buffer[n] = '\r';
  ConsoleInput.Buffer[n + 1] = '\n';
  ConsoleInput.Pos = 0;
  ConsoleInput.End = static_cast<uint16_t>(n + 2);

  LineStartCol = 0;
  LineMaxLength = 80;
  PresetLine.Assign("");
  PopDataArea();
  return 0;
}

std::string ReadConsoleLine(size_t capacity) {
  // The whole delivered line up to its final LF: a preset text may hold CR or LF bytes of
  // its own, and they belong to the line instead of ending it early.
  if (ConsoleInput.Pos == ConsoleInput.End) LineInput();
  std::string s(ConsoleInput.Buffer + ConsoleInput.Pos, ConsoleInput.Buffer + ConsoleInput.End);
  ConsoleInput.Pos = ConsoleInput.End;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (s.size() > capacity) s.resize(capacity);
  return s;
}
