/*
 * Splits PO text into entries with ReadPo, turns those into prompts by item with PoPrompts, and
 * lists the findings of both under one cap before handing the prompts on.
 */
#include "cli/importpo.h"

#include "cli/commands.h"
#include "text/output.h"
#include "cli/po.h"
#include "cli/poimport.h"

bool ParsePoImport(const std::string& path, const std::string& text, const DefsFile& defs, bool strict,
                   std::vector<ImportLine>& lines, bool warnings, bool all) {
  const PoFile po = ReadPo(text);
  std::vector<std::string> names, defaults;
  for (int item = 1; item <= RequiredItems; ++item) {
    names.push_back(NameOf(defs, item));
    defaults.emplace_back(DefaultSlotText(SlotOfItem(item)));
  }
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings = po.Findings;
  // PoPrompts stands first in the &&, so its findings are gathered even when ReadPo found errors.
  const bool good = PoPrompts(po, names, defaults, strict, prompts, findings) && !PoHasErrors(po);
  // The first FindingsListed of each kind, then their counts (every one with all).
  int64_t seen[2] = {0, 0};
  // With all, the || stops before the count, so seen stays 0 and no summary line follows.
  for (const PoFinding& f : findings)
    if ((warnings || f.IsError) && (all || ++seen[f.IsError] <= static_cast<int64_t>(FindingsListed)))
      Err << PoFindingLine(QuoteName(path), f) << '\n';
  for (const bool error : {true, false})
    if (seen[error] > static_cast<int64_t>(FindingsListed))
      Err << MoreFindingsLine(seen[error] - static_cast<int64_t>(FindingsListed), error) << " (--all lists them all)\n";
  for (const PoPrompt& p : prompts) lines.push_back({p.Item, p.Prompt});
  return good;
}
