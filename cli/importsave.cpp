#include "cli/importsave.h"

#include "text/boardfiles.h"
#include "data/session.h"
#include "data/strings_store.h"
#include "base/halt.h"

namespace {

// What a command reports of a refusal: one line naming the file.
bool Refused(const StringsImage& image, std::string& message, int& exitCode) {
  message = StringsReadMessage(StringsFileName, image);
  exitCode = image.Read.Exit;
  return false;
}

}  // namespace

bool ReadImportTarget(bool look, StringsRecord& into, bool& fresh, std::string& message, int& exitCode) {
  StringsImage image;
  if (look) {
    image.Read = ReadBoardStrings(image.Record);
  } else {
    // The editor's own session: the lock, the links checked, the descriptors the save
    // goes through kept.
    image.Read = OpenBoardSession(false).Read;
    if (!image.Read.Ok()) return Refused(image, message, exitCode);
    image.Record = *Strings;
  }
  if (!image.Read.Ok()) return Refused(image, message, exitCode);
  fresh = image.Read.Missing;
  into = image.Record;
  return true;
}

bool SaveBoardStrings(const StringsRecord& record, bool withoutBackup, std::string& message, int& exitCode) {
  AllocStringsRecord();
  *Strings = record;
  const SaveOutcome saved = SaveStringsRecord(false, message, withoutBackup);
  if (saved == SaveOutcome::Saved) return true;
  // The message is reported as one line, so its line breaks become spaces.
  for (char& c : message)
    if (c == '\n') c = ' ';
  exitCode = saved == SaveOutcome::UnsafeLink ? ExitUnsafeLink : ExitFileError;
  if (saved == SaveOutcome::NoBackup) {
    message += "; nothing written (--no-backup saves without it)";
    exitCode = ExitNoBackup;
  }
  return false;
}
