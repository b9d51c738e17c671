// The item table filled from VLM-STR.DAT as read (data/defs_read.h) and bound to a
// record's prompt slots, headless: the editor's start-up and the line mode share it.
#pragma once
#include "data/defs_read.h"
#include "data/strings_file.h"

// Clears the table's used entries, then fills ItemTable and ItemCount from defs.
void FillItemTable(const DefsFile& defs);
// Binds items 1 to 80 to their slots of record.
void BindItemTable(StringsRecord& record);
