// The field list: a ring of prompts with boxes behind them on the current window; the
// cursor keys move a highlight among them.
#include "input/fieldlist.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "input/keyboard.h"
#include "screen/console.h"
#include "screen/halt.h"
#include "screen/windows.h"
#include "screen/winout.h"

namespace {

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

void InitFieldList(FieldList& list) {
  list.HighlightColour = static_cast<uint16_t>(CurrentWindow->HighlightAttr);
  list.ValueColour = static_cast<uint16_t>(CurrentWindow->ValueAttr);
  list.PromptColour = static_cast<uint16_t>(CurrentWindow->PromptAttr);
  list.First = list.Last = list.Current = nullptr;
}

void AddField(FieldList& list, int16_t col, int16_t row, std::string_view prompt) {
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

  node->Col = col;
  node->Row = row;
  node->PromptLength = static_cast<int16_t>(std::min<size_t>(prompt.size(), 32767));
  node->Prompt.Assign(prompt);

  int width = CurrentWindow->Width - col - node->PromptLength;
  node->BoxWidth = static_cast<int16_t>(width);
  if (width < MinBoxWidth) {
    Con << "Not enough room for input box for prompt" << LineEnd;
    Halt(ExitLimit);
  }
}

void SetLastBoxWidth(FieldList& list, int16_t width) {
  if (list.Last != nullptr) list.Last->BoxWidth = width;
}

void DrawField(const FieldList& list, const FieldNode& field) {
  if (field.BoxWidth > MaxBoxWidth) {
    Con << "Invalid prompt" << LineEnd;
    Halt(ExitLimit);
  }
  SetAttr(list.PromptColour);
  WinGotoXY(static_cast<uint8_t>(field.Col), static_cast<uint8_t>(field.Row));
  Write(field.Prompt.View());

  WinGotoXY(static_cast<uint8_t>(field.Col + field.PromptLength), static_cast<uint8_t>(field.Row));
  // The box holds no value: blanks in the value colour.
  static constexpr std::string_view Blanks(
      "                                                                                ", MaxBoxWidth);
  SetAttr(list.ValueColour);
  Write(Blanks.substr(0, field.BoxWidth > 0 ? static_cast<size_t>(field.BoxWidth) : 0));
}

void DrawLastField(const FieldList& list) {
  if (list.Last != nullptr) DrawField(list, *list.Last);
}

int16_t RunFieldList(FieldList& list) {
  FieldNode* work = list.Current != nullptr ? list.Current : list.First;
  if (work == nullptr) return 0;

  PaintPrompt(*work, list.HighlightColour);
  const KeyCode key = WaitKeyCode();
  PaintPrompt(*work, list.PromptColour);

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
    default: break;  // any other key ends the call where the highlight stands
  }
  list.Current = work;
  return FieldNumber(list, work);
}

void FreeFields(FieldList& list) {
  // Each node once, even if a caller has broken the ring.
  std::unordered_set<FieldNode*> seen;
  for (FieldNode* n = list.First; n != nullptr && seen.insert(n).second; n = n->Next) {
  }
  for (FieldNode* n : seen) delete n;
  list.First = list.Last = list.Current = nullptr;
}
