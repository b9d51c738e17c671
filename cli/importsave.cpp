#include "cli/importsave.h"

#include <cerrno>
#include <cstring>

#include "cli/boardfiles.h"
#include "cli/commands.h"
#include "screen/halt.h"

bool LockBoardStrings(std::string& message, int& exitCode) {
  // The store has no lock of its own yet: nothing to take.
  message.clear();
  exitCode = ExitOk;
  return true;
}

bool PeekBoardStrings(StringsRecord& into, bool& fresh, std::string& message, int& exitCode) {
  StringsImage image;
  const StringsRead read = ReadStringsImage(StringsFileName, image);
  fresh = read == StringsRead::Missing;
  if (fresh) DefaultImage(image);
  if (read != StringsRead::Ok && !fresh) {
    message = StringsReadMessage(StringsFileName, read, image);
    exitCode = StringsReadExit(read, true);
    return false;
  }
  into = image.Record;
  return true;
}

bool ReadBoardStrings(StringsRecord& into, bool& fresh, std::string& message, int& exitCode) {
  return PeekBoardStrings(into, fresh, message, exitCode);
}

bool SaveBoardStrings(const StringsRecord& record, std::string& message, int& exitCode) {
  AllocStringsRecord();
  *Strings = record;
  errno = 0;
  if (SaveStrings()) return true;
  message = std::string(StringsFileName) + ": not saved" + (errno ? std::string(": ") + std::strerror(errno) : "");
  exitCode = ExitFileError;
  return false;
}
