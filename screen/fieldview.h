// The field list on the current window: its fields drawn, and the highlight shown on the
// field it stands on while a key is awaited. The ring and its moves are input/fieldlist.h.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/keypress.h"
#include "input/fieldlist.h"

// An empty list in the current window's highlight, value and prompt colours.
void InitFieldList(FieldList& list);
// A field at window (col, row) showing prompt, its box as wide as the current window leaves;
// less than 3 cells say "Not enough room for input box for prompt" and end the program.
void AddField(FieldList& list, int16_t col, int16_t row, std::string_view prompt);
// The prompt, then the box in blanks; a box wider than 80 says "Invalid prompt" and ends.
void DrawField(const FieldList& list, const FieldNode& field);
void DrawLastField(const FieldList& list);
// Shows the highlight on its field until a key comes and answers that key, left waiting
// (pasted text in front of it is dropped). An empty list answers NoKey at once, with no key
// read. What the key does to the highlight is the caller's (MoveHighlight).
KeyCode RunFieldList(FieldList& list);
