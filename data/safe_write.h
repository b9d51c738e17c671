// Every file a command writes besides the board: written whole to a new file beside it,
// then renamed over it, so that the name holds the old file or the new one, never a cut
// one. The mode (and, where it may be given, the owner and group) of the file replaced is
// kept. A full disk or a file-size limit leaves the old file whole and is an error the
// caller reports (SIGXFSZ is ignored while it writes). Names that are not regular files
// (a terminal, /dev/null, a FIFO) are written as they are, since they cannot be replaced.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

// The calls a safe write goes through, replaceable so that tests can make one fail or stop.
struct SafeWriteCalls {
  ssize_t (*Write)(int fd, const void* buf, size_t count);
  int (*Fsync)(int fd);
  int (*Rename)(const char* from, const char* to);
};
extern SafeWriteCalls SafeWriteSys;

// A part of a name nobody can guess, for a new file beside another: 16 hexadecimal digits
// from the kernel's random source.
std::string RandomNamePart();

// Writes bytes as the whole of path (its symbolic links followed to the file they name).
// 0, or the errno of what failed; the old file is then as it was, and no new file is left.
// The named temporary files of such writes to path that were killed midway (this user's,
// their process gone) are removed first.
int SafeWriteFile(const std::string& path, std::string_view bytes);

// Whether path (its links followed) is the file name is (same device and inode).
bool SameFileAs(const std::string& path, const char* name);

// Whether path names a board's STRINGS.DAT: the current directory's (by name or by its
// file), or a file of that name where path's links lead. dir, when given, receives the
// directory that holds it.
bool IsBoardStringsName(const std::string& path, std::string* dir = nullptr);

// Whether path names a board's lock file STRINGS.LCK: the current directory's (by name or
// by its file), or a file of that name where path's links lead. Replaced by a new file, it
// would let a second writer in beside the one who holds the old one.
bool IsBoardLockName(const std::string& path);
