// The item being edited, and the one way a prompt slot's value changes: every change
// passes StoreItemText, which also records it for undo.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/itemdefs.h"

struct ItemEditState {
  int16_t Item;   // number of the item being edited; 0 outside an edit
};
extern ItemEditState ItemEdit;

// The item being edited and the slot that holds its value.
ItemDef& EditedItem();
const PromptSlot& EditedValue();

// Item n's slot takes text (cut to 80; the bytes behind the new length stay), and the
// change is recorded for undo. Storing what is already there records nothing.
void StoreItemText(int16_t n, std::string_view text);
// The same for the item being edited.
void StoreEditedValue(std::string_view text);
// The edited value becomes the input (cut to 80): "N" or "n" alone empty it.
void StoreText(std::string_view input);
