// The system calls that saving STRINGS.DAT goes through, replaceable so that
// tests can make any one of them fail. Every call works on descriptors kept
// from the load: the directory's and the file's.
#pragma once
#include <sys/types.h>

struct SaveSysCalls {
  int (*OpenAt)(int dir, const char* name, int flags, mode_t mode);
  ssize_t (*Write)(int fd, const void* buf, size_t count);
  ssize_t (*PWrite)(int fd, const void* buf, size_t count, off_t offset);
  int (*Fallocate)(int fd, off_t offset, off_t length);  // 0, or -1 with errno set
  int (*Fsync)(int fd);
  int (*Fchmod)(int fd, mode_t mode);
  int (*Fchown)(int fd, uid_t owner, gid_t group);
  int (*Ftruncate)(int fd, off_t length);
  int (*RenameAt)(int fromDir, const char* from, int toDir, const char* to);
  int (*LinkAt)(int fromDir, const char* from, int toDir, const char* to);
  int (*Close)(int fd);
  int (*UnlinkAt)(int dir, const char* name);
  int (*SyncDir)(int dir);  // fsync of the directory's descriptor
};

// The calls in use; starts as the real ones.
extern SaveSysCalls SaveSys;
// The real calls.
SaveSysCalls RealSaveSysCalls();
