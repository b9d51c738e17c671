// Editing one item in place on its row of the main window.
#pragma once
#include <cstdint>
#include <string_view>

// Edits item FirstItem + f - 1; preset starts the line with the present value (an edit
// begun with F1 or a printable key, which is still waiting).
void EditItem(int16_t f, bool preset);
// The edit of item n by its type, then its value redrawn and the status rows cleared.
void EditValue(int16_t n, bool preset);

// The edited value becomes the input's first character.
void StoreChar(std::string_view input);
// Flips the edited yes/no value; an edit begun with a key then takes one key and drops it.
void ToggleYesNo(bool startedByKey);
