// The field list's ring: fields linked in the order they were added, and the highlight
// moved round it.
#include "input/fieldlist.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "base/halt.h"

namespace {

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

void InitFieldList(FieldList& list, uint16_t highlight, uint16_t value, uint16_t prompt) {
  list.HighlightColour = highlight;
  list.ValueColour = value;
  list.PromptColour = prompt;
  list.First = list.Last = list.Current = nullptr;
}

void LinkField(FieldList& list, int16_t col, int16_t row, std::string_view prompt, int16_t width) {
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
  node->BoxWidth = static_cast<int16_t>(width - col - node->PromptLength);
}

void SetLastBoxWidth(FieldList& list, int16_t width) {
  if (list.Last != nullptr) list.Last->BoxWidth = width;
}

int16_t MoveHighlight(FieldList& list, FieldMove move) {
  FieldNode* work = list.Current != nullptr ? list.Current : list.First;
  if (work == nullptr) return 0;
  switch (move) {
    case FieldMove::Stay: break;
    case FieldMove::Prev: work = work->Prev; break;
    case FieldMove::Next: work = work->Next; break;
    case FieldMove::First: work = list.First; break;
    case FieldMove::Last: work = list.Last; break;
    case FieldMove::Away:
      list.Current = work;
      return 0;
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
