// The field list: a ring of prompts with value boxes on the current window; the
// cursor keys move a highlight among them and integer and text fields are edited in place.
#include "input/fieldlist.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "data/numbers.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/console.h"
#include "screen/halt.h"
#include "screen/windows.h"
#include "screen/winout.h"

namespace {

constexpr int16_t TextFieldLimit = 80;
constexpr int16_t IntegerLowerBound = -32767;
constexpr int16_t IntegerUpperBound = 32767;
constexpr int16_t IntegerLineLength = 6;
constexpr int MinBoxWidth = 3;
constexpr int MaxBoxWidth = 80;

void Write(std::string_view text) {
  if (text.empty()) return;
  ConWrite(text.data(), text.size());
}

// The prompt's cells on its row; a prompt of no characters has none.
void PaintPrompt(const FieldNode& f, uint16_t attr) {
  if (f.PromptLength <= 0) return;
  HighlightSpan(static_cast<uint8_t>(f.Col), static_cast<uint8_t>(f.Col + f.PromptLength - 1),
                static_cast<uint8_t>(f.Row), static_cast<uint8_t>(attr));
}

// The place of the field on the ring, counted from First; a field off the ring ends the program.
int16_t FieldNumber(const FieldList& list, const FieldNode* field) {
  const FieldNode* n = list.First;
  for (int number = 1; n != nullptr && number <= 32767; ++number) {
    if (n == field) return static_cast<int16_t>(number);
    n = n->Next;
    if (n == list.First) break;
  }
  Halt(BrokenRingExit);
}

}  // namespace

bool InEditableKinds(uint8_t kind) { return kind == IntegerField || kind == TextField; }

void InitFieldList(FieldList& list) {
  list.HighlightColour = static_cast<uint16_t>(CurrentWindow->HighlightAttr);
  list.ValueColour = static_cast<uint16_t>(CurrentWindow->ValueAttr);
  list.PromptColour = static_cast<uint16_t>(CurrentWindow->PromptAttr);
  list.First = list.Last = list.Current = nullptr;
}

void AddField(FieldList& list, uint8_t kind, void* valueRef, int16_t col, int16_t row, std::string_view prompt) {
  FieldNode* node = new (std::nothrow) FieldNode{};
  if (node == nullptr) Halt(HeapOverflowExit);

  if (list.First == nullptr) {
    list.First = list.Last = list.Current = node;
    node->Next = node->Prev = node;
  } else {
    list.First->Prev = node;
    list.Last->Next = node;
    node->Prev = list.Last;
    node->Next = list.First;
    list.Last = node;
  }

  node->Kind = kind;
  node->Col = col;
  node->Row = row;
  node->ValueRef = valueRef;
  node->PromptLength = static_cast<int16_t>(std::min<size_t>(prompt.size(), 32767));
  node->Prompt.Assign(prompt);

  int width = CurrentWindow->Width - col - node->PromptLength;
  node->BoxWidth = static_cast<int16_t>(width);
  if (width < MinBoxWidth) {
    Con << "Not enough room for input box for prompt" << LineEnd;
    Halt(ExitLimit);
  }

  switch (kind) {
    case TextField: node->Limit = TextFieldLimit; break;
    case IntegerField:
      node->Limit = IntegerLowerBound;
      node->UpperLimit = IntegerUpperBound;
      break;
    case YesNoField:
      node->Choices[0].Assign("No");
      node->Choices[1].Assign("Yes");
      break;
    default: break;
  }
}

void SetLastBoxWidth(FieldList& list, int16_t width) {
  if (list.Last != nullptr) list.Last->BoxWidth = width;
}

std::string FieldValueText(const FieldNode& field) {
  switch (field.Kind) {
    case IntegerField: return IntToText(*static_cast<const int16_t*>(field.ValueRef));
    case TextField: return static_cast<const PString<80>*>(field.ValueRef)->Str();
    case YesNoField: {
      uint8_t choice = *static_cast<const uint8_t*>(field.ValueRef);
      // Only 0 and 1 name a choice; any other byte shows an empty box.
      return choice <= 1 ? field.Choices[choice].Str() : std::string();
    }
    default: return {};
  }
}

void DrawField(FieldList& list, FieldNode& field) {
  if (field.BoxWidth > MaxBoxWidth) {
    Con << "Invalid prompt" << LineEnd;
    Halt(ExitLimit);
  }
  SetAttr(list.PromptColour);
  WinGotoXY(static_cast<uint8_t>(field.Col), static_cast<uint8_t>(field.Row));
  Write(field.Prompt.View());

  WinGotoXY(static_cast<uint8_t>(field.Col + field.PromptLength), static_cast<uint8_t>(field.Row));
  size_t box = field.BoxWidth > 0 ? static_cast<size_t>(field.BoxWidth) : 0;
  std::string value = FieldValueText(field);
  value.resize(box, ' ');
  SetAttr(list.ValueColour);
  Write(value);
}

void DrawLastField(FieldList& list) {
  if (list.Last != nullptr) DrawField(list, *list.Last);
}

void EditField(FieldList& list, FieldNode& field) {
  if (!InEditableKinds(field.Kind)) return;
  int16_t start = static_cast<int16_t>(field.Col + field.PromptLength);
  SetLineSpan(start, static_cast<int16_t>(start + field.BoxWidth - 1), field.Row);
  LineMaxLength = field.Kind == TextField ? field.Limit : IntegerLineLength;
  std::string line = ReadConsoleLine(255);
  if (field.Kind == TextField)
    static_cast<PString<80>*>(field.ValueRef)->Assign(line);
  else
    *static_cast<int16_t*>(field.ValueRef) = static_cast<int16_t>(static_cast<uint16_t>(TextToInt(line)));
  DrawField(list, field);
}

int16_t RunFieldList(FieldList& list) {
  FieldNode* work = list.Current != nullptr ? list.Current : list.First;
  if (work == nullptr) return 0;

  for (;;) {
    PaintPrompt(*work, list.HighlightColour);
    KeyCode key = WaitKeyCode();
    PaintPrompt(*work, list.PromptColour);

    bool editable = InEditableKinds(work->Kind);
    switch (key) {
      case KeyUp:
      case KeyLeft:
        work = work->Prev;
        break;
      case KeyRight:
      case KeyDown:
        work = work->Next;
        break;
      case KeyHome: work = list.First; break;
      case KeyEnd: work = list.Last; break;
      case KeyEsc:
        list.Current = work;
        return 0;
      case KeyEnter:  // edit starting from the value shown
        if (!editable) break;
        ReadKeyCode();
        SetPresetLine(FieldValueText(*work));
        EditField(list, *work);
        continue;
      default:
        // A printable key on an editable field is the edit's first keystroke.
        if (key >= 32 && key <= 126 && editable) {
          EditField(list, *work);
          continue;
        }
        break;
    }
    list.Current = work;
    return FieldNumber(list, work);
  }
}

void FreeFields(FieldList& list) {
  // Each node once, even if a caller has broken the ring.
  std::unordered_set<FieldNode*> seen;
  for (FieldNode* n = list.First; n != nullptr && seen.insert(n).second; n = n->Next) {
  }
  for (FieldNode* n : seen) delete n;
  list.First = list.Last = list.Current = nullptr;
}
