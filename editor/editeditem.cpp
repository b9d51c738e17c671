// The item being edited and the one place where slots change.
#include "editor/editeditem.h"

#include "data/typedvalue.h"

ItemEditState ItemEdit{};

ItemDef& EditedItem() { return ItemTable[ItemEdit.Item]; }

const PromptSlot& EditedValue() { return *EditedItem().Target; }

void StoreEditedValue(std::string_view text) { StoreItemText(ItemEdit.Item, text); }

void StoreText(std::string_view input) {
  const bool clears = input == "N" || input == "n";
  StoreEditedValue(clears ? std::string_view() : input);
}
