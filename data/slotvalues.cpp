// Typed values kept as text in a prompt slot. Nothing here ever writes binary over
// a slot's length byte: every value is stored as the text that shows it.
#include "data/slotvalues.h"

#include "data/numbers.h"

int32_t SlotNumber(const PromptSlot& slot) { return TextToInt(slot.View()); }

int16_t SlotInt(const PromptSlot& slot) { return static_cast<int16_t>(SlotNumber(slot)); }

std::string NumberSlotText(int32_t value) { return IntToText(value); }

uint8_t SlotYesNo(const PromptSlot& slot) { return slot.View() == "No" ? 0 : 1; }

std::string YesNoSlotText(uint8_t value) { return value ? "Yes" : "No"; }
