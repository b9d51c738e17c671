// Editing one item in place on its row of the main window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/itemdefs.h"
#include "editor/editeditem.h"

// Edits item FirstItem + f - 1; preset starts the line with the present value.
void EditItem(int16_t f, bool preset);
void EditValue(int16_t n, bool preset);
// The per-type limit of the line read, clamped so the line ends by column 79.
int16_t LineLimitFor(ItemType type);

void StoreChar(std::string_view input);
void ToggleYesNo(std::string_view input);
