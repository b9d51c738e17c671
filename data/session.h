// The opening of a board session, the same for the editor, the line mode and the commands
// that save: the session lock, STRINGS.DAT read through the session's open, and what was
// read kept as what undo goes back to and the changes compare with.
#pragma once
#include "data/strings_reader.h"

struct BoardSession {
  StringsOutcome Read;  // ok, or the refusal of the lock or of the read
  bool ReadTried;       // the lock did not refuse, so STRINGS.DAT was read: a refusal is the read's
};

// LockStrings, then OpenSessionStrings(create) (data/strings_store.h); once read,
// RememberLoadedPrompts and ResetUndo. The lock is kept until the process ends.
BoardSession OpenBoardSession(bool create);
