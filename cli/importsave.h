// How import takes hold of STRINGS.DAT, reads it and saves it: through the editor's own
// store, so that an import is locked, checked and saved exactly as an F10 is.
#pragma once
#include <string>

#include "data/strings_file.h"

// Takes the lock that keeps an editor off STRINGS.DAT while import reads and saves it;
// false with the reason and the exit code when another holds it.
bool LockBoardStrings(std::string& message, int& exitCode);

// Reads the board's STRINGS.DAT into `into`. When there is none, `into` holds what the
// editor would create (the version and the default prompts) and fresh is set. False with
// the reason and the exit code when the file cannot be used.
bool ReadBoardStrings(StringsRecord& into, bool& fresh, std::string& message, int& exitCode);

// The same read without taking hold of anything, for a look (import --dry-run).
bool PeekBoardStrings(StringsRecord& into, bool& fresh, std::string& message, int& exitCode);

// Saves the record as STRINGS.DAT the way F10 does; false with the reason and the exit
// code when it was not written.
bool SaveBoardStrings(const StringsRecord& record, std::string& message, int& exitCode);
