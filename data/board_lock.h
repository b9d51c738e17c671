// The write lock that keeps two editors (or an editor and an import) off one STRINGS.DAT.
//
// It is an open-file-description write lock (F_OFD_SETLK, F_WRLCK) on STRINGS.LCK beside
// STRINGS.DAT. A write lock needs a descriptor open for writing, and the lock file is
// open only to the classes of users that may write STRINGS.DAT, so someone who may only
// read the board cannot take it, nor block it with flock or a read lock. The file is
// never removed: the kernel drops the lock with its holder, so a killed editor leaves
// nothing stale, and the file's existence alone means nothing. Where no lock file serves
// (the directory cannot take a new file, or the one there may not be trusted), the lock
// is on STRINGS.DAT itself and the save writes in place, so its inode stays; a reader
// may lock that file for reading, and then keeps writers out: never does a writer pass
// unlocked. The same lock on STRINGS.DAT itself joins the lock file where other names
// reach the file (hard links, mounts of it), since each name's directory has its own.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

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
// (pid N, uid M)."), when a reader's lock on STRINGS.DAT stands where no lock file serves
// (the message names him and the change of layout that ends it), or when a lock file
// that may be trusted cannot be opened by this user. A lock file is trusted when it is
// a regular file of one name, owned by a writer of STRINGS.DAT (root, its owner, a member
// of its group where the group may write it), and open to no class holding others than
// writers; this user's own is mended to fit. A directory where no lock can be had at all
// (neither the lock file nor STRINGS.DAT can be opened for writing) gives no lock and no
// refusal: the save will meet the same wall. Lets go of what lock held before.
StringsOutcome TakeBoardLock(int dir, const std::string& dat, const std::string& where, BoardLock& lock);

void ReleaseBoardLock(BoardLock& lock);

// Mends the lock file held (this user's own) to fit STRINGS.DAT as dat now is: made while
// there was no STRINGS.DAT, it is open to its maker alone until the first save makes one.
void FitBoardLock(const BoardLock& lock, const struct stat& dat);

// A write lock on the whole of fd's file (open for writing); false when it cannot be had.
bool WriteLockWhole(int fd);

// The write lock on STRINGS.DAT itself, open for writing as fd (locked tells whether it
// was taken). Another's write lock refuses (ExitLocked, naming him). A reader's read lock
// refuses when required, with why (the layout change that ends it) after his pid and uid;
// otherwise it is passed over and nothing is locked.
StringsOutcome LockFileItself(int fd, bool required, const std::string& why, bool& locked);

// Whether names in other directories may reach fd's file: more than one hard link, or a
// mount of the file (a bind mount of it, or it bind-mounted elsewhere in this namespace).
bool NamedElsewhere(int fd);

// What of the board's layout in dir (STRINGS.DAT named dat there, its links followed) may
// let a reader keep writers out, or another user plant a lock file: one line each, for
// check to warn about (without a STRINGS.DAT, the directory's mode alone). Empty for a
// layout where the lock file serves.
std::vector<std::string> BoardLockRisks(int dir, const std::string& dat);

// While set, a lock taken on a lock file leaves the holder's note ("pid N uid M") for
// WriteDueLockNote: the editor writes it once its first frame is out. A note that names
// a process which is gone is never believed (the holder is looked for as without one).
void DeferLockNotes(bool defer);
void WriteDueLockNote(BoardLock& lock);
