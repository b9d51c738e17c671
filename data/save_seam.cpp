#include "data/save_seam.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace {

int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }

int RealSyncDir(const char* dir) {
  int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  int saved = errno;
  ::close(fd);
  errno = saved;
  return rc;
}

}  // namespace

SaveSysCalls RealSaveSysCalls() {
  return SaveSysCalls{&RealOpen,   &::write, &::pwrite, &::fsync,  &::fchmod, &::fchown,
                      &::ftruncate, &::rename, &::link,  &::close, &::unlink, &RealSyncDir};
}

SaveSysCalls SaveSys = RealSaveSysCalls();
