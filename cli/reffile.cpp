/*
 * Fills a reference from one file, told apart by content rather than name: first a record by exact
 * size and version, then a PO file or text export. Each route sets Texts and Has by slot, and each
 * failure complains, sets exitCode and returns false.
 */
#include "cli/reffile.h"

#include <cstring>

#include "cli/commands.h"
#include "text/importparse.h"
#include "cli/importpo.h"
#include "text/output.h"
#include "cli/po.h"
#include "base/halt.h"

namespace {

constexpr size_t ReferenceLimit = 4 * 1024 * 1024;

}  // namespace

bool ReadReferenceFile(const std::string& path, const DefsFile& defs, ReferenceState& reference, int& exitCode) {
  std::string text, error;
  if (!ReadWholeFile(path, ReferenceLimit, text, error)) {
    Complain(path, error);
    exitCode = ExitFileError;
    return false;
  }
  // Reset only after the read worked: an unreadable file leaves the caller's reference as it was,
  // a later refusal does not.
  reference = ReferenceState{};
  reference.Name = path;
  StringsRecord record;
  if (text.size() == sizeof record) {
    std::memcpy(&record, text.data(), sizeof record);
    if (IsCurrentVersion(record)) {
      for (int k = 0; k < PromptCount; ++k) {
        reference.Texts[k] = record.Prompts[k].Str();
        reference.Has[k] = true;
      }
      return true;
    }
    // A STRINGS.DAT of another version, not a text whose first line is broken.
    StringsImage image{record, {}};
    image.Read.Size = static_cast<off_t>(text.size());
    // A text that merely happens to have the record's size goes on to the text readers below.
    if (!IsNotAStringsFile(record, image.Read.Size)) {
      Complain(path, "cannot be used as the reference: " + StringsVersionMismatch(image));
      exitCode = ExitFileError;
      return false;
    }
  }
  std::vector<ImportLine> lines;
// Only what keeps a prompt from being read: the reference's own translations are not judged here.
  const bool good = LooksLikePo(text) ? ParsePoImport(path, text, defs, false, lines, false) : ParseImport(path, text, defs, lines);
  if (!good) {
    Complain(path, "cannot be used as the reference (a STRINGS.DAT, a text export or a PO file)");
    exitCode = ExitFileError;
    return false;
  }
  // Lines carry item numbers, so each is mapped to its slot; items the file leaves out keep the
  // fresh state's Has.
  for (const ImportLine& line : lines) {
    const int slot = SlotOfItem(line.Item);
    reference.Texts[slot] = line.Prompt;
    reference.Has[slot] = true;
  }
  return true;
}
