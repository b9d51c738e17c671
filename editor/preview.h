// The value preview on the page: a prompt written with its colour codes applied.
#pragma once
#include <cstdint>
#include <string_view>

#include "data/preview_width.h"  // PreviewColumns

// Writes text at the current window's cursor with its colour codes applied, within 47
// columns, and ">" when its text without codes is longer. The caller has set the attribute
// of foreground and background; the one in force at the end stays set.
void ShowPipeText(std::string_view text, uint8_t foreground, uint8_t background);
