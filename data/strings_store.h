// STRINGS.DAT as one session holds it: the session lock, the one safe open whose
// descriptors every later save goes through, and the check that the file on disk
// is still the one that was read. Headless: nothing here writes to the console or
// ends the process; a refusal comes back as an outcome, or a save's as a message.
#pragma once
#include <string>
#include <string_view>

#include "data/strings_reader.h"

// Takes the session lock in the current directory, the one that holds STRINGS.DAT: a
// write lock on its lock file STRINGS.LCK, or on STRINGS.DAT itself where the directory
// cannot take a new file (data/board_lock.h), kept until the process ends (a save that
// replaces the file by a rename keeps it). Refused with ExitLocked and a message naming
// the holder's pid and uid when another process holds it, or naming the lock file and
// its owner when that file may not be trusted. Taking it again in the same process first
// lets go of the old one.
StringsOutcome LockStrings();

// Lets go of the session lock (and of the one in the directory the links lead to).
void UnlockStrings();

// The session's way in, after LockStrings: reads STRINGS.DAT into *Strings (allocated
// here) through the one reader (data/strings_reader.h), so it meets the same refusals.
// The links are followed once; descriptors of the current directory, of the directory
// that holds the file and of the file, open for reading and writing, are kept for every
// later save, so a file that may be read but not written is refused (ExitNoStrings).
// Under the session lock the directory the links lead to is locked too (ExitLocked when
// another holds it). The temporary and back-out files that a killed save of this
// program left there are removed. A missing file is created with the defaults (zero
// behind every text) when create is set, and refused when it could not be; without
// create, *Strings holds the defaults and the first save creates the file (Missing).
// What was read becomes the loaded state that StringsChangedOnDisk compares with and
// that the backup keeps.
StringsOutcome OpenSessionStrings(bool create);

// The editor's start: what LockStrings and OpenSessionStrings do that its first frame does
// not need (the lock's note, the removal of what killed saves left) waits, from this call
// until FinishStartChores, which the editor calls once that frame is out.
void DeferStartChores();
void FinishStartChores();

// The number of the session's open: one more at each OpenSessionStrings, so that what the
// user was told in one session does not carry over into the next.
unsigned StringsSessionNumber();

// Whether the file at the kept place is no longer the one read: another file under
// the name (or none), or the same file with another size, modification time or content.
bool StringsChangedOnDisk();

// What a save refused for a change on disk says, in every front end's words around it.
inline constexpr std::string_view ChangedOnDiskText = "STRINGS.DAT changed on disk since it was loaded";

enum class SaveOutcome {
  Saved,       // *Strings is on disk where it was read from
  Changed,     // not written: the file changed on disk since it was read
  UnsafeLink,  // not written: a link of another user now stands on STRINGS.DAT's chain
  Failed,      // not written, or written and rolled back: the old file is intact
  NoBackup,    // not written: STRINGS.BAK could not be written (the save without it is asked for)
};

// Writes *Strings through the kept descriptors: a new file beside the old one renamed
// over it, or, where a rename cannot serve, the old file overwritten in place with the
// old bytes kept to be written back on a failure. The first save that succeeds after a
// read first writes STRINGS.BAK, the file as it was read, beside STRINGS.DAT, with its
// owner, group and mode (this user's, and open to no one else, where they cannot be
// given); when it cannot, nothing is written (NoBackup) unless withoutBackup is set. With
// overChanges the changed-on-disk check is skipped ("save anyway"); the link check is
// never skipped. message names the refusal or failure and its cause in one line
// ("Cannot write STRINGS.BAK: No space left on device"); SaveCause gives the cause alone.
SaveOutcome SaveStringsRecord(bool overChanges, std::string& message, bool withoutBackup = false);

// Why the last SaveStringsRecord did not save (Failed, NoBackup), in the system's words
// ("No space left on device"); empty after one that saved or was refused for a change
// on disk or a link.
const std::string& SaveCause();

// SaveStringsRecord(false) == Saved.
bool SaveStrings();

// The backup of the file as read, beside STRINGS.DAT.
inline constexpr const char* StringsBackupName = "STRINGS.BAK";
