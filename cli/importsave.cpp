#include "cli/importsave.h"

#include "cli/boardfiles.h"
#include "cli/commands.h"
#include "data/real6.h"
#include "data/strings_store.h"
#include "screen/halt.h"

namespace {

// The store's messages may hold several lines; a command reports one.
std::string OneLine(std::string message) {
  for (char& c : message)
    if (c == '\n') c = ' ';
  return message;
}

}  // namespace

bool LockBoardStrings(std::string& message, int& exitCode) {
  if (LockStrings(message)) return true;
  message = OneLine(message);
  exitCode = LastStringsExit;
  return false;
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
  // The store's own open: the links checked, the descriptors the save goes through kept.
  if (!OpenStringsFile(fresh, message)) {
    message = OneLine(message);
    exitCode = LastStringsExit;
    return false;
  }
  if (fresh) {
    // What the editor would create; the save makes the file.
    StringsImage image;
    DefaultImage(image);
    into = image.Record;
    return true;
  }
  if (ReadOpenedStrings(into, message)) return true;
  exitCode = LastStringsExit;
  if (exitCode == ExitVersion) {
    StringsImage image;
    image.Record = into;
    message = StringsReadMessage(StringsFileName, StringsRead::WrongVersion, image);
  } else {
    message = OneLine(message);
  }
  return false;
}

bool SaveBoardStrings(const StringsRecord& record, std::string& message, int& exitCode) {
  AllocStringsRecord();
  *Strings = record;
  if (SaveStringsRecord(false, message) == SaveOutcome::Saved) return true;
  message = OneLine(message);
  exitCode = LastStringsExit != ExitOk ? LastStringsExit : ExitFileError;
  return false;
}
