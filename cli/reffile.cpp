#include "cli/reffile.h"

#include <cstring>

#include "cli/commands.h"
#include "cli/importparse.h"
#include "cli/output.h"
#include "cli/po.h"
#include "cli/poimport.h"
#include "screen/halt.h"

namespace {

constexpr size_t ReferenceLimit = 4 * 1024 * 1024;

bool ReadPoReference(const std::string& path, const std::string& text, const DefsFile& defs,
                     std::vector<ImportLine>& lines) {
  const PoFile po = ReadPo(text);
  std::vector<std::string> names, defaults;
  for (int item = 1; item <= RequiredItems; ++item) {
    names.push_back(NameOf(defs, item));
    defaults.emplace_back(DefaultSlotText(SlotOfItem(item)));
  }
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings = po.Findings;
  PoPrompts(po, names, defaults, false, prompts, findings);
  // Only what keeps a prompt from being read: the reference's own translations are not judged here.
  bool good = true;
  for (const PoFinding& f : findings)
    if (f.IsError) {
      Err << PoFindingLine(QuoteName(path), f) << '\n';
      good = false;
    }
  for (const PoPrompt& p : prompts) lines.push_back({p.Item, p.Prompt});
  return good;
}

}  // namespace

bool ReadReferenceFile(const std::string& path, const DefsFile& defs, ReferenceState& reference, int& exitCode) {
  std::string text, error;
  if (!ReadWholeFile(path, ReferenceLimit, text, error)) {
    Complain(path, error);
    exitCode = ExitFileError;
    return false;
  }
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
  }
  std::vector<ImportLine> lines;
  const bool good = LooksLikePo(text) ? ReadPoReference(path, text, defs, lines) : ParseImport(path, text, defs, lines);
  if (!good) {
    Complain(path, "cannot be used as the reference (a STRINGS.DAT, a text export or a PO file)");
    exitCode = ExitFileError;
    return false;
  }
  for (const ImportLine& line : lines) {
    const int slot = SlotOfItem(line.Item);
    reference.Texts[slot] = line.Prompt;
    reference.Has[slot] = true;
  }
  return true;
}
