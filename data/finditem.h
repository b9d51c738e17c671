// Finding an item by a text: what F3 and the line mode's find share.
#pragma once
#include <cstdint>
#include <string_view>

// The next item after item `after` (going round past the last) whose name, help line or
// prompt text without codes holds text, case ignored; 0 when none does.
int16_t FindItem(std::string_view text, int16_t after);
// Whether text is an item number as F3 takes one: digits only.
bool IsItemNumberText(std::string_view text);
