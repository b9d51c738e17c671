// How import takes hold of STRINGS.DAT and saves it: through the editor's own save.
#pragma once
#include <string>

#include "data/strings_file.h"

// Takes the lock that keeps another editor off STRINGS.DAT while import reads and saves
// it; false with the reason (and the exit code to end with) when another holds it.
bool LockBoardStrings(std::string& message, int& exitCode);

// Saves the record as STRINGS.DAT the way F10 does (a new file beside the old one,
// renamed over it); false with the reason when it could not.
bool SaveBoardStrings(const StringsRecord& record, std::string& message);
