// The field list: a ring of labels on the current window with a highlight that the
// cursor keys move among them.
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

void InitFieldList(FieldList& list);
// A field at window (col, row) showing prompt, its box as wide as the window leaves.
void AddField(FieldList& list, int16_t col, int16_t row, std::string_view prompt);
void SetLastBoxWidth(FieldList& list, int16_t width);
void DrawField(const FieldList& list, const FieldNode& field);
void DrawLastField(const FieldList& list);
// Moves the highlight until a key other than a move ends the call (that key stays
// waiting): the number of the field under the highlight, or 0 after Esc or on an empty list.
int16_t RunFieldList(FieldList& list);
void FreeFields(FieldList& list);
