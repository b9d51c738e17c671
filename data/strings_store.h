// STRINGS.DAT as one session holds it: the session lock, the one safe open whose
// descriptors every later save goes through, and the check that the file on disk
// is still the one that was read. Headless: nothing here writes to the console or
// ends the process; a refusal comes back as false, a one-line message and an exit code.
#pragma once
#include <string>

#include "data/strings_file.h"

// The ExitCode (screen/halt.h) that goes with the last refusal of the calls below:
// ExitLocked, ExitUnsafeLink, ExitNoStrings, ExitVersion or ExitFileError; ExitOk
// after a call that succeeded.
extern int LastStringsExit;

// Takes the session lock: an exclusive flock on the current directory, the one that
// holds STRINGS.DAT, kept until the process ends (a save that replaces the file by a
// rename keeps it). False with a message naming the holder's pid when another process
// holds it (LastStringsExit = ExitLocked). Taking it again in the same process first
// lets go of the old one.
bool LockStrings(std::string& message);

// Follows STRINGS.DAT's symbolic links once, refusing a link that belongs to another
// user than the caller (root's links aside), and keeps descriptors of the current
// directory, of the directory that holds the file, and of the file when it exists.
// missing is set when the chain ends in a name that does not exist. Removes the
// temporary and back-out files that a killed save of this program left there.
bool OpenStringsFile(bool& missing, std::string& message);

// OpenStringsFile; when STRINGS.DAT does not exist, *Strings is set to the version and
// the default prompts (zero behind every text) and saved there.
bool CreateStringsIfMissing(std::string& message);

// OpenStringsFile, then reads the record into `into` with the version check: a file
// shorter than 6486 bytes gives what it holds (the rest zero), a longer one its first
// 6486 bytes. False when the file cannot be opened for reading and writing
// (ExitNoStrings; the message is then two lines joined by '\n' when the system's
// cause tells more than "does not exist") or has another version (ExitVersion; the
// message is the four lines of the version refusal joined by '\n'). `into` is zeroed
// first in every case. What was read becomes the loaded state that
// StringsChangedOnDisk compares with and that the backup keeps.
bool ReadStringsRecord(StringsRecord& into, std::string& message);

// The read of ReadStringsRecord through the place the last OpenStringsFile kept, for a
// caller that has just opened it (no second walk of the links); when that open failed
// and nothing is open, ReadStringsRecord itself.
bool ReadOpenedStrings(StringsRecord& into, std::string& message);

// Whether the file at the kept place is no longer the one read: another file under
// the name (or none), or the same file with another size, modification time or content.
bool StringsChangedOnDisk();

enum class SaveOutcome {
  Saved,       // *Strings is on disk where it was read from
  Changed,     // not written: the file changed on disk since it was read
  UnsafeLink,  // not written: a link of another user now stands on STRINGS.DAT's chain
  Failed,      // not written, or written and rolled back: the old file is intact
};

// Writes *Strings through the kept descriptors: a new file beside the old one renamed
// over it, or, where a rename cannot serve, the old file overwritten in place with the
// old bytes kept to be written back on a failure. The first save that succeeds after a
// read also writes STRINGS.BAK, the file as it was read, beside STRINGS.DAT. With
// overChanges the changed-on-disk check is skipped ("save anyway"); the link check is
// never skipped. message names the cause of a refusal or failure.
SaveOutcome SaveStringsRecord(bool overChanges, std::string& message);

// SaveStrings (declared in strings_file.h) is SaveStringsRecord(false) == Saved.

// The backup of the file as read, beside STRINGS.DAT.
inline constexpr const char* StringsBackupName = "STRINGS.BAK";
