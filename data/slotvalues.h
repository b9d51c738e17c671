// Typed values kept as text in a prompt slot: a number as its decimal text, a yes/no
// value as "Yes" or "No", a character as a one-character text.
#pragma once
#include <cstdint>
#include <string>

#include "data/strings_file.h"

// The number the slot's text starts with (0 without one), as a 32-bit value.
int32_t SlotNumber(const PromptSlot& slot);
// The slot's number as a signed 16-bit value.
int16_t SlotInt(const PromptSlot& slot);
// The text a number is stored as.
std::string NumberSlotText(int32_t value);
// 0 for the text "No", 1 for any other text.
uint8_t SlotYesNo(const PromptSlot& slot);
// The text a yes/no value is stored as.
std::string YesNoSlotText(uint8_t value);
