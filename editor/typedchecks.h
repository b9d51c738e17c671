// The checks and pickers of Int, Time, Path and Attrib items.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/typedvalue.h"
#include "screen/windows.h"

struct TypedCheckState {
  Window PickerWindow;   // the colour picker's box, open only while it is shown
  bool PickerAccepted;   // the last ColourPicker ended with Enter (not Esc)
};
extern TypedCheckState TypedChecks;

// Writes the Int item's range on the message row.
void ShowIntRange();
void StoreInt(std::string_view input);
void StoreTime(std::string_view input);
// Stores the path, then checks the directory and offers to create one level.
void CheckPath(std::string_view input);
// The chosen colour after Enter, the stored value after Esc.
uint16_t ColourPicker();

// Writes a message in 8 and "Press any key..." in 15 from the start of the message
// row, then takes one key and discards it.
void MessageAndWait(std::string_view message);
