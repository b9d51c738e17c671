// The write lock that keeps two editors (or an editor and an import) off one STRINGS.DAT.
//
// It is an open-file-description write lock (F_OFD_SETLK, F_WRLCK) on STRINGS.LCK beside
// STRINGS.DAT. A write lock needs a descriptor open for writing, and the lock file is
// open only to the classes of users that may write STRINGS.DAT, so someone who may only
// read the board cannot take it, nor block it with flock or a read lock. The file is
// never removed: the kernel drops the lock with its holder, so a killed editor leaves
// nothing stale, and the file's existence alone means nothing. Where the directory
// cannot take a new file, the lock is on STRINGS.DAT itself (the save then writes in
// place, so its inode stays); readers may lock that file for reading, so where only
// read locks stand in the way it is used without a lock rather than refused.
#pragma once
#include <sys/types.h>

#include <string>

#include "data/strings_reader.h"

inline constexpr const char* StringsLockName = "STRINGS.LCK";

// One lock held: on the lock file, or on STRINGS.DAT itself.
struct BoardLock {
  int Fd = -1;        // the locked file's descriptor; -1 when none is held
  dev_t DirDev = 0;   // the directory it is held in: its device
  ino_t DirIno = 0;   // and inode
  bool OnFile = false;  // held on STRINGS.DAT itself, not on the lock file
  bool NoteDue = false; // the holder's note is still to be written (WriteDueLockNote)
};

// Takes the lock in dir for the file dat there (its name in dir; "" when it has none).
// where is the directory as shown in messages ("" for the current one). Refused with
// ExitLocked when another process holds it ("STRINGS.DAT is in use by another process
// (pid N, uid M).") or when the lock file there may not be trusted: another user's
// (root and STRINGS.DAT's owner aside), or one that others than the writers of
// STRINGS.DAT may open. A directory where no lock can be had at all (neither the lock
// file nor STRINGS.DAT can be opened for writing) gives no lock and no refusal: the
// save will meet the same wall. Lets go of what lock held before.
StringsOutcome TakeBoardLock(int dir, const std::string& dat, const std::string& where, BoardLock& lock);

void ReleaseBoardLock(BoardLock& lock);

// While set, a lock taken on a lock file leaves the holder's note ("pid N uid M") for
// WriteDueLockNote: the editor writes it once its first frame is out. A note that names
// a process which is gone is never believed (the holder is looked for as without one).
void DeferLockNotes(bool defer);
void WriteDueLockNote(BoardLock& lock);
