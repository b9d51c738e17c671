// The session's slot changes, for undo and redo back to the state at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/strings_file.h"

// One change: the item and a whole slot, so undo and redo give back every byte. The
// item's slot holds one side of the change and the record the other: the slot before
// the change while it is in effect, the slot after it once undone.
struct SlotChange {
  int16_t Item;       // the item whose slot changed
  PromptSlot Other;   // the side of the change that the item's slot does not hold
};

struct UndoState {
  std::vector<SlotChange> Changes;  // in the order made
  size_t Applied;                   // Changes[0, Applied) are in effect; the rest can be redone
};
extern UndoState Undo;

// Forgets every change (start of a run).
void ResetUndo();
// Records the change of item n's slot from before to what it holds now; one that leaves
// the slot's bytes as they were is not kept. A new change drops the changes that were undone.
void RecordSlotChange(int16_t item, const PromptSlot& before);
// Puts back the slot as it was before the last change in effect; the item, or 0 when
// there is nothing to undo.
int16_t UndoSlotChange();
// Makes the next undone change again; the item, or 0 when there is nothing to redo.
int16_t RedoSlotChange();
