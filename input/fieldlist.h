// The field list: a ring of labelled fields with a highlight on one of them. This is the
// model, the ring and its moves; the window side (screen/fieldview.h) draws the fields and
// shows the highlight while a key is awaited.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/pstring.h"

struct FieldNode {
  int16_t Col, Row;         // window position of the prompt
  int16_t PromptLength;     // length of the prompt as given, before any cut
  int16_t BoxWidth;         // width in cells of the blank box drawn behind the prompt
  PString<80> Prompt;       // the prompt, cut to 80
  FieldNode* Next;
  FieldNode* Prev;
};

struct FieldList {
  uint16_t HighlightColour;  // paints the prompt under the highlight
  uint16_t ValueColour;      // colour of the boxes
  uint16_t PromptColour;     // colour of the prompts
  FieldNode* First;          // the first field added; null when the list is empty
  FieldNode* Last;           // the last field added
  FieldNode* Current;        // where the highlight stands, kept between runs
};

// What a key does to the highlight.
enum class FieldMove : uint8_t {
  Stay,   // it stays where it stands
  Prev,   // to the field before, round the ring (from the first to the last)
  Next,   // to the field after, round the ring
  First,  // to the first field
  Last,   // to the last field
  Away,   // it stays, and no field is chosen (Esc)
};

// An empty list with these colours.
void InitFieldList(FieldList& list, uint16_t highlight, uint16_t value, uint16_t prompt);
// Links a field at window (col, row) showing prompt at the end of the ring; its box gets
// the rest of a window width cells wide (less than 3 is the caller's to refuse).
void LinkField(FieldList& list, int16_t col, int16_t row, std::string_view prompt, int16_t width);
void SetLastBoxWidth(FieldList& list, int16_t width);
// Moves the highlight: the number of the field it then stands on (1 for the first), or 0
// after Away or on an empty list. A highlight off the ring ends the program (BrokenRingExit).
int16_t MoveHighlight(FieldList& list, FieldMove move);
void FreeFields(FieldList& list);
