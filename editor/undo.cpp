// Undo and redo of slot changes: whole slots are written back, bypassing the record.
#include "editor/undo.h"

#include <cstring>

#include "data/itemdefs.h"

// Applied splits one list into changes in effect and undone ones; undo and redo just move that
// boundary and write a slot.
UndoState Undo{};

void ResetUndo() {
  Undo.Changes.clear();
  Undo.Applied = 0;
}

void RecordSlotChange(int16_t item, const PromptSlot& before, const PromptSlot& after) {
  if (std::memcmp(&before, &after, sizeof(PromptSlot)) == 0) return;
  // With 5 changes and Applied at 3, the two undone ones go and the new one becomes the fourth.
  Undo.Changes.resize(Undo.Applied);
  Undo.Changes.push_back(SlotChange{item, before, after});
  Undo.Applied = Undo.Changes.size();
}

int16_t UndoSlotChange() {
  if (Undo.Applied == 0) return 0;
  const SlotChange& c = Undo.Changes[--Undo.Applied];
  *ItemTable[c.Item].Target = c.Before;
  return c.Item;
}

int16_t RedoSlotChange() {
  if (Undo.Applied == Undo.Changes.size()) return 0;
  // Reads at Applied before stepping, whereas undo steps back first.
  const SlotChange& c = Undo.Changes[Undo.Applied++];
  *ItemTable[c.Item].Target = c.After;
  return c.Item;
}
