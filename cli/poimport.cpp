/*
 * Turns the entries of a read PO file into prompts by item number. Each entry passes a chain of
 * checks, and the first that fails records an error and drops that entry alone, so one run reports
 * the faults of many entries. Findings already in the PO file are not consulted, so the result
 * speaks for these checks only.
 */
#include "cli/poimport.h"

#include <algorithm>
#include <map>

#include "cli/codecheck.h"
#include "cli/commands.h"
#include "text/giventext.h"
#include "text/prompttext.h"
#include "data/strings_file.h"

namespace {

constexpr size_t SlotCapacity = sizeof(PromptSlot) - 1;

}  // namespace

// Appends to prompts and findings without clearing either. On false, prompts still holds the
// entries that passed, so the return value must be checked before they are used.
bool PoPrompts(const PoFile& po, const std::vector<std::string>& names, const std::vector<std::string>& defaults,
               bool strict, std::vector<PoPrompt>& prompts, std::vector<PoFinding>& findings) {
  const size_t first = findings.size();
  bool good = true;
  auto error = [&](PoPlace at, std::string message) {
    findings.push_back({true, at, std::move(message)});
    good = false;
  };
  const bool fromDefaults = po.HasHeader && po.Header.Source == PoDefaultsSource;
  std::map<int, int> seen;  // item to the line that set it
  for (const PoMessage& m : po.Messages) {
    if (!m.HasContext) {
      error(m.Start, "an entry without msgctxt: each prompt's msgctxt is its item number and name");
      continue;
    }
    int item = 0;
    std::string name;
    if (!ParsePoContext(m.Context, item, name)) {
      error(m.Start, "msgctxt \"" + EncodeText(m.Context) + "\" does not begin with an item number");
      continue;
    }
    // Must come before the lookups below, which index with item - 1: item 0 would wrap round.
    if (item < 1 || item > RequiredItems) {
      error(m.Start, "no item " + std::to_string(item) + "; " + ItemRangeText());
      continue;
    }
    const std::string wrong =
        WrongItemName(item, static_cast<size_t>(item) <= names.size() ? names[item - 1] : "", name);
    if (!wrong.empty()) {
      error(m.Start, wrong);
      continue;
    }
    // An empty msgstr means untranslated, so the msgid itself becomes the prompt.
    const bool translated = !m.Str.empty();
    const std::string& prompt = translated ? m.Str : m.Id;
    if (prompt.size() > SlotCapacity) {
      error(translated ? m.StrAt : m.Start, "a prompt of " + std::to_string(prompt.size()) +
                                                " characters; a prompt holds at most 80");
      continue;
    }
    // Reached only after the checks above, so a rejected entry does not claim its item and a later
    // sound one for it is accepted.
    const auto [it, fresh] = seen.emplace(item, m.Start.Line);
    if (!fresh) {
      error(m.Start, "item " + std::to_string(item) + " is set twice (first on line " + std::to_string(it->second) + ")");
      continue;
    }
    if (fromDefaults && static_cast<size_t>(item) <= defaults.size() && m.Id != defaults[item - 1])
      findings.push_back({false, m.Start, "the msgid is not item " + std::to_string(item) +
                                              "'s built-in default: the translation may be out of date"});
    if (translated) {
      for (const CodeFinding& f : CompareCodes(m.Str, m.Id, "the msgid")) {
        const PoPlace at = f.Column > 0 && f.Column <= m.StrPlaces.size() ? m.StrPlaces[f.Column - 1] : m.StrAt;
        // With strict a code difference is an error and the result is false, yet the prompt is
        // still appended below.
        findings.push_back({strict, at, f.Message});
        if (strict) good = false;
      }
    }
    prompts.push_back({item, prompt, m.Id, m.Start});
  }
  // Sorts only what this call added; the caller's earlier findings keep their places, and findings
  // at the same place keep their order.
  std::stable_sort(findings.begin() + static_cast<std::ptrdiff_t>(first), findings.end(),
                   [](const PoFinding& a, const PoFinding& b) {
                     return a.At.Line != b.At.Line ? a.At.Line < b.At.Line : a.At.Column < b.At.Column;
                   });
  return good;
}
