// Undo and redo of slot changes: whole slots are swapped back, bypassing the record.
#include "data/undo.h"

#include <cstring>
#include <utility>

#include "data/itemdefs.h"

UndoState Undo{};

namespace {
// The item's slot and the record trade places: undone becomes done and done undone.
int16_t SwapSides(SlotChange& c) {
  std::swap(*ItemTable[c.Item].Target, c.Other);
  return c.Item;
}
}  // namespace

void ResetUndo() {
  Undo.Changes.clear();
  Undo.Applied = 0;
}

void RecordSlotChange(int16_t item, const PromptSlot& before) {
  if (std::memcmp(&before, ItemTable[item].Target, sizeof(PromptSlot)) == 0) return;
  Undo.Changes.resize(Undo.Applied);
  Undo.Changes.push_back(SlotChange{item, before});
  Undo.Applied = Undo.Changes.size();
}

int16_t UndoSlotChange() {
  if (Undo.Applied == 0) return 0;
  return SwapSides(Undo.Changes[--Undo.Applied]);
}

int16_t RedoSlotChange() {
  if (Undo.Applied == Undo.Changes.size()) return 0;
  return SwapSides(Undo.Changes[Undo.Applied++]);
}
