#include "cli/importpo.h"

#include "cli/commands.h"
#include "text/output.h"
#include "cli/po.h"
#include "cli/poimport.h"

bool ParsePoImport(const std::string& path, const std::string& text, const DefsFile& defs, bool strict,
                   std::vector<ImportLine>& lines, bool warnings) {
  const PoFile po = ReadPo(text);
  std::vector<std::string> names, defaults;
  for (int item = 1; item <= RequiredItems; ++item) {
    names.push_back(NameOf(defs, item));
    defaults.emplace_back(DefaultSlotText(SlotOfItem(item)));
  }
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings = po.Findings;
  const bool good = PoPrompts(po, names, defaults, strict, prompts, findings) && !PoHasErrors(po);
  for (const PoFinding& f : findings)
    if (warnings || f.IsError) Err << PoFindingLine(QuoteName(path), f) << '\n';
  for (const PoPrompt& p : prompts) lines.push_back({p.Item, p.Prompt});
  return good;
}
