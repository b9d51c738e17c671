// The line editor: serves every line read from the console input.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "base/pstring.h"

// Settings for the next read; each read puts LineStartCol, LineMaxLength and PresetLine back.
extern int16_t LineMaxLength;     // default 80
extern PString<255> PresetLine;   // default empty
extern int16_t LineStartCol;      // 0: take the field from the window cursor
extern int16_t LineEndCol;
extern int16_t LineRow;

// Redraws of the field since start-up (a burst of waiting keys is taken with one).
extern uint32_t LineRedrawCount;
// Where the last finished read left its cursor and scroll (1-based positions in the line).
struct LineEditOutcome {
  int16_t Cursor;
  int16_t Scroll;
};
extern LineEditOutcome LastLineOutcome;

// Makes the editor the line source of the console input (read with ReadConsoleLine).
void InstallLineEditor();
void SetLineSpan(int16_t startCol, int16_t endCol, int16_t row);
void SetPresetLine(std::string_view text);
// Refills the console input with one edited line followed by CR LF; always 0.
int16_t LineInput();

// Reads one line from the console input: its characters without the CR LF that ends it,
// cut to capacity; the rest of the line through that LF is consumed.
std::string ReadConsoleLine(size_t capacity);
