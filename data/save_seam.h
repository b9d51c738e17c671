// The system calls that saving STRINGS.DAT goes through, replaceable so that
// tests can make any one of them fail.
#pragma once
#include <sys/types.h>

struct SaveSysCalls {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Write)(int fd, const void* buf, size_t count);
  ssize_t (*PWrite)(int fd, const void* buf, size_t count, off_t offset);
  int (*Fsync)(int fd);
  int (*Fchmod)(int fd, mode_t mode);
  int (*Fchown)(int fd, uid_t owner, gid_t group);
  int (*Ftruncate)(int fd, off_t length);
  int (*Rename)(const char* from, const char* to);
  int (*Link)(const char* from, const char* to);
  int (*Close)(int fd);
  int (*Unlink)(const char* path);
  int (*SyncDir)(const char* dir);  // open the directory, fsync it, close it
};

// The calls in use; starts as the real ones.
extern SaveSysCalls SaveSys;
// The real calls.
SaveSysCalls RealSaveSysCalls();
