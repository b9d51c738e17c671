#include "cli/importsave.h"

#include <cerrno>
#include <cstring>

#include "screen/halt.h"

bool LockBoardStrings(std::string& message, int& exitCode) {
  // The save layer has no lock of its own yet: nothing to take.
  message.clear();
  exitCode = ExitOk;
  return true;
}

bool SaveBoardStrings(const StringsRecord& record, std::string& message) {
  AllocStringsRecord();
  *Strings = record;
  errno = 0;
  if (SaveStrings()) return true;
  message = std::string(StringsFileName) + ": not saved" + (errno ? std::string(": ") + std::strerror(errno) : "");
  return false;
}
