// The field list: a ring of on-screen fields with a highlight.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "data/pstring.h"

enum FieldKind : uint8_t { IntegerField = 0, TextField = 1, YesNoField = 2, LabelField = 3 };
// Kinds edited in place: integer and text fields.
bool InEditableKinds(uint8_t kind);

struct FieldNode {
  uint8_t Kind;             // FieldKind
  int16_t Limit;            // text: max length 80; integer: lower bound -32767
  int16_t UpperLimit;       // integer: upper bound 32767
  int16_t Col, Row;         // window position of the prompt
  int16_t PromptLength;     // length of the prompt as given, before any cut
  int16_t BoxWidth;         // value box width in cells
  PString<80> Prompt;       // the prompt, cut to 80
  PString<15> Choices[2];   // yes/no: "No", "Yes"
  FieldNode* Next;
  FieldNode* Prev;
  void* ValueRef;           // integer: int16_t; text: PString<80>; yes/no: uint8_t; label: unused
};

struct FieldList {
  uint16_t HighlightColour;
  uint16_t ValueColour;
  uint16_t PromptColour;
  FieldNode* First;
  FieldNode* Last;
  FieldNode* Current;       // where the highlight stands, kept between runs
};

void InitFieldList(FieldList& list);
void AddField(FieldList& list, uint8_t kind, void* valueRef, int16_t col, int16_t row, std::string_view prompt);
void SetLastBoxWidth(FieldList& list, int16_t width);
std::string FieldValueText(const FieldNode& field);
void DrawField(FieldList& list, FieldNode& field);
void DrawLastField(FieldList& list);
int16_t RunFieldList(FieldList& list);
void EditField(FieldList& list, FieldNode& field);
void FreeFields(FieldList& list);
