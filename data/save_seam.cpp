/*
 * Fills the table of save calls with the system's own functions, some behind wrappers that fix
 * flags or set errno.
 */
#include "data/save_seam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int RealOpenAt(int dir, const char* name, int flags, mode_t mode) {
  // O_NOFOLLOW makes the open fail when the last name is a symbolic link.
  return ::openat(dir, name, flags | O_CLOEXEC | O_NOFOLLOW, mode);
}
int RealFallocate(int fd, off_t offset, off_t length) {
  // posix_fallocate returns its error number and does not set errno, which callers read.
  int rc = ::posix_fallocate(fd, offset, length);
  if (rc == 0) return 0;
  errno = rc;
  return -1;
}
int RealRenameAt(int fromDir, const char* from, int toDir, const char* to) {
  return ::renameat(fromDir, from, toDir, to);
}
// Without AT_SYMLINK_FOLLOW: a link names the same inode, never what a symbolic link points at.
int RealLinkAt(int fromDir, const char* from, int toDir, const char* to) {
  return ::linkat(fromDir, from, toDir, to, 0);
}
int RealUnlinkAt(int dir, const char* name) { return ::unlinkat(dir, name, 0); }

}  // namespace

SaveSysCalls RealSaveSysCalls() {
  // Filled by position: the order must match SaveSysCalls, whose last field, SyncDir, is fsync
  // too.
  return SaveSysCalls{&RealOpenAt, &::write,        &::pwrite,    &RealFallocate, &::fsync,
                      &::fchmod,   &::fchown,       &::ftruncate, &RealRenameAt,  &RealLinkAt,
                      &::close,    &RealUnlinkAt,   &::fsync};
}

SaveSysCalls SaveSys = RealSaveSysCalls();
