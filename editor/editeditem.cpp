// The item being edited and the one place where slots change.
#include "editor/editeditem.h"

#include "editor/undo.h"

ItemEditState ItemEdit{};

ItemDef& EditedItem() { return ItemTable[ItemEdit.Item]; }

const PromptSlot& EditedValue() { return *EditedItem().Target; }

void StoreItemText(int16_t n, std::string_view text) {
  PromptSlot& slot = *ItemTable[n].Target;
  const PromptSlot before = slot;
  slot.Assign(text);
  RecordSlotChange(n, before);
}

void StoreEditedValue(std::string_view text) { StoreItemText(ItemEdit.Item, text); }

void StoreText(std::string_view input) {
  const bool clears = input == "N" || input == "n";
  StoreEditedValue(clears ? std::string_view() : input);
}
