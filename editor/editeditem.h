// The item being edited, and the one way a prompt slot's value changes: every change
// passes StoreItemText (data/typedvalue.h), which also records it for undo.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/itemdefs.h"
#include "data/typedvalue.h"

struct ItemEditState {
  int16_t Item;   // number of the item being edited; 0 outside an edit
};
extern ItemEditState ItemEdit;

// The item being edited and the slot that holds its value.
ItemDef& EditedItem();
const PromptSlot& EditedValue();

// Item n's slot takes text and the change is recorded (StoreItemText, data/typedvalue.h)
// for the item being edited.
void StoreEditedValue(std::string_view text);
// The edited value becomes the input (cut to 80): "N" or "n" alone empty it.
void StoreText(std::string_view input);
