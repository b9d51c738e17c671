// The editor's start-up steps on the board's files, written at the console's cursor:
// VLM-STR.DAT read into the item table with its progress line and its one fatal message,
// and the line that ends every refusal of the board's files.
#pragma once
#include <string_view>

#include "data/itemdefs.h"

// The line after a refusal of the board's files at the start: where to see them all.
inline constexpr std::string_view CheckHint = "Run vlmstr check for every problem in both files and how to fix it.";
static_assert(CheckHint.size() < 80, "the hint fits one line of the screen");

// Writes the hint line at the cursor, then ends the process with code.
[[noreturn]] void HaltWithCheckHint(int code);

// Fills ItemTable and ItemCount; a refusal of the file ends with ExitDefinitions.
void ReadItemDefs();
// Binds items 1 to 80 to their slots; any count but 80 ends with ExitDefinitions.
void BindItemsToSlots();
