// The session's slot changes, for undo and redo back to the state at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/strings_file.h"

// One change: the whole slot before and after it, so undo gives back every byte.
struct SlotChange {
  int16_t Item;       // the item whose slot changed
  PromptSlot Before;  // the slot before the change
  PromptSlot After;   // the slot after it
};

struct UndoState {
  std::vector<SlotChange> Changes;  // in the order made
  size_t Applied;                   // Changes[0, Applied) are in effect; the rest can be redone
};
extern UndoState Undo;

// Forgets every change (start of a run).
void ResetUndo();
// Records a change; one that leaves the slot's bytes as they were is not kept. A new
// change drops the changes that were undone.
void RecordSlotChange(int16_t item, const PromptSlot& before, const PromptSlot& after);
// Puts back the slot as it was before the last change in effect; the item, or 0 when
// there is nothing to undo.
int16_t UndoSlotChange();
// Makes the next undone change again; the item, or 0 when there is nothing to redo.
int16_t RedoSlotChange();
