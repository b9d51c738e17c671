// The line editor: the model of one line typed into a one-line field, the settings of the
// next read and the keys that act on the line. The console reads its lines through it
// (ReadConsoleLine, screen/console.h), which draws the field.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/keypress.h"
#include "base/pstring.h"

// Settings for the next read; each read takes them and puts LineStartCol, LineMaxLength and
// PresetLine back to these defaults.
extern int16_t LineMaxLength;     // default 80
extern PString<255> PresetLine;   // default empty
extern int16_t LineStartCol;      // 0: take the field from the window cursor
extern int16_t LineEndCol;
extern int16_t LineRow;

void SetLineSpan(int16_t startCol, int16_t endCol, int16_t row);
void SetPresetLine(std::string_view text);

// One read in progress.
struct LineEdit {
  std::string Line;  // the text being edited, at most Limit characters
  int Limit;         // LineMaxLength of the read, at most 255
  int StartCol;      // window column of the field's first cell
  int EndCol;        // window column behind the field's last cell
  int Row;           // window row of the field
  int Cursor;        // 1 .. length + 1: Del removes here, typing inserts in front
  int Scroll;        // first character shown, at least 1
  int Visible;       // characters shown: EndCol - StartCol - 1
};

// Starts a read with the settings, which go back to their defaults. Without a span set the
// field runs from the window cursor (col, row) to the window's inner width, and that span
// stays in LineEndCol and LineRow.
LineEdit BeginLineEdit(int col, int row, int width);
// Acts on one press; false when it ends the line (Enter). A pasted character is only ever text.
bool LineEditKey(LineEdit& e, KeyPress k);
// What the field's Visible cells show: the characters in view, as inert glyphs, then blanks.
std::string LineEditCells(const LineEdit& e);
// The window column of the cursor in the field.
int LineEditCursorCol(const LineEdit& e);
