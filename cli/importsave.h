// How import takes hold of STRINGS.DAT, reads it and saves it: through the editor's own
// store, so that an import is locked, checked and saved exactly as an F10 is; a look
// (--dry-run) reads it the way every other command does.
#pragma once
#include <string>

#include "data/strings_file.h"

// Reads the board's STRINGS.DAT into `into`. For a save, under the lock that keeps an
// editor off the file, through the editor's own open; for a look, without taking hold of
// anything. When there is none, `into` holds what the editor would create (the version
// and the default prompts) and fresh is set. False with the reason and the exit code
// when the file cannot be used.
bool ReadImportTarget(bool look, StringsRecord& into, bool& fresh, std::string& message, int& exitCode);

// Saves the record as STRINGS.DAT the way F10 does, after ReadImportTarget for a save;
// false with the reason and the exit code when it was not written. A STRINGS.BAK that
// cannot be written stops the save (ExitNoBackup) unless withoutBackup is set.
bool SaveBoardStrings(const StringsRecord& record, bool withoutBackup, std::string& message, int& exitCode);
