#include "cli/poimport.h"

#include <algorithm>
#include <map>

#include "cli/codecheck.h"
#include "cli/commands.h"
#include "text/giventext.h"
#include "text/prompttext.h"
#include "data/strings_file.h"
#include "text/output.h"
#include "text/prompttext.h"

namespace {

constexpr size_t SlotCapacity = sizeof(PromptSlot) - 1;

void SortByPlace(std::vector<PoFinding>& findings, size_t first) {
  std::stable_sort(findings.begin() + static_cast<std::ptrdiff_t>(first), findings.end(),
                   [](const PoFinding& a, const PoFinding& b) {
                     return a.At.Line != b.At.Line ? a.At.Line < b.At.Line : a.At.Column < b.At.Column;
                   });
}

std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

PoSource DefaultsPoSource() {
  PoSource source{"the built-in defaults", "built-in default", "the header", {}};
  for (int item = 1; item <= RequiredItems; ++item) source.Prompts.emplace_back(DefaultSlotText(SlotOfItem(item)));
  return source;
}

bool PoPrompts(const PoFile& po, const std::vector<std::string>& names, const PoSource& source, bool strict,
               std::vector<PoPrompt>& prompts, std::vector<PoFinding>& findings) {
  const size_t first = findings.size();
  bool good = true;
  auto error = [&](PoPlace at, std::string message) {
    findings.push_back({true, at, std::move(message)});
    good = false;
  };
  std::map<int, int> seen;                    // item to the line that set it
  std::vector<PoFinding> outOfDate;           // translated entries whose msgid is not the source's
  size_t otherIds = 0, otherUntranslated = 0;  // msgids that are not the source's, and those of them untranslated
  // The entries with a faulty string too, in file order, for their other faults.
  std::vector<const PoMessage*> entries;
  for (const std::vector<PoMessage>* list : {&po.Messages, &po.Broken})
    for (const PoMessage& m : *list) entries.push_back(&m);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PoMessage* a, const PoMessage* b) { return a->Start.Line < b->Start.Line; });
  for (const PoMessage* entry : entries) {
    const PoMessage& m = *entry;
    const bool sound = m.ContextSound && m.IdSound && m.StrSound;
    if (!m.ContextSound) continue;
    if (!m.HasContext) {
      error(m.Start, "an entry without msgctxt: each prompt's msgctxt is its item number");
      continue;
    }
    int item = 0;
    std::string name;
    if (!ParsePoContext(m.Context, item, name)) {
      error(m.Start, "msgctxt \"" + EncodeText(m.Context) + "\" does not begin with an item number");
      continue;
    }
    if (item < 1 || item > RequiredItems) {
      error(m.Start, "no item " + std::to_string(item) + "; " + ItemRangeText());
      continue;
    }
    bool taken = sound;
    // The number alone is the key; a name after it (files written before) is checked, to
    // catch a wrong number.
    if (m.Context.size() > std::to_string(item).size()) {
      const std::string wrong =
          WrongItemName(item, static_cast<size_t>(item) <= names.size() ? names[item - 1] : "", name);
      if (!wrong.empty()) {
        error(m.Start, wrong);
        taken = false;
      }
    }
    const bool translated = !m.Str.empty() || !m.StrSound;
    const std::string& prompt = translated ? m.Str : m.Id;
    if (prompt.size() > SlotCapacity && (translated ? m.StrSound : m.IdSound)) {
      error(translated ? m.StrAt : m.Start,
            "a prompt of " + std::to_string(prompt.size()) + " characters; a prompt holds at most 80");
      taken = false;
    }
    const auto [it, fresh] = seen.emplace(item, m.Start.Line);
    if (!fresh) {
      error(m.Start, "item " + std::to_string(item) + " is set twice (first on line " + std::to_string(it->second) + ")");
      taken = false;
    }
    if (!sound) continue;
    if (static_cast<size_t>(item) <= source.Prompts.size() && m.Id != source.Prompts[item - 1]) {
      ++otherIds;
      if (!translated) ++otherUntranslated;
      else
        outOfDate.push_back({false, m.Start, "the msgid is not item " + std::to_string(item) + "'s " + source.One +
                                                 ": the translation may be out of date"});
    }
    if (translated) {
      for (const CodeFinding& f : CompareCodes(m.Str, m.Id, "the msgid")) {
        const PoPlace at = f.Column > 0 && f.Column <= m.Str.size() ? m.StrPlace(f.Column - 1) : m.StrAt;
        findings.push_back({strict, at, f.Message});
        if (strict) taken = good = false;
      }
    }
    if (taken) prompts.push_back({item, prompt, m.Id, m.Start});
  }
  if (otherUntranslated > 0) {
    // An entry without a translation has the msgid of the source it was made from: the
    // file's source is not this one, and every entry would say so.
    const PoPlace at = po.HasHeader ? po.HeaderAt : PoPlace{1, 1};
    const std::string fix =
        source.Named == "--source"
            ? "was the template made from another file? msgmerge with a template of export --po --template "
              "--source=FILE brings the file up to date"
            : "if the template was made with export --po --source=FILE, import it with --source=FILE; else "
              "msgmerge with a template of export --po --template brings the file up to date";
    findings.push_back({false, at,
                        Count(otherIds, "msgid is not its prompt", "msgids are not their prompts") + " in " +
                            source.Whole + ", the source " + source.Named + " names (" +
                            std::to_string(otherUntranslated) +
                            " of entries without a translation, which import sets to their msgid): " + fix});
  } else {
    findings.insert(findings.end(), outOfDate.begin(), outOfDate.end());
  }
  SortByPlace(findings, first);
  return good;
}

bool ParsePoImport(const std::string& path, const std::string& text, const DefsFile& defs,
                   const PoImportOptions& options, std::vector<ImportLine>& lines) {
  const PoFile po = ReadPo(text);
  std::vector<std::string> names;
  for (int item = 1; item <= RequiredItems; ++item) names.push_back(NameOf(defs, item));
  PoSource source{};
  if (options.Source) source = *options.Source;
  else if (po.HasHeader && po.Header.Source == PoDefaultsSource) source = DefaultsPoSource();
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings = po.Findings;
  const bool good = PoPrompts(po, names, source, options.Strict, prompts, findings) && !PoHasErrors(po);
  SortByPlace(findings, 0);
  // Every finding of every entry, listed up to FindingsListed of each kind, as check lists them.
  int64_t errors = 0, warnings = 0;
  for (const PoFinding& f : findings) {
    if (!options.Warnings && !f.IsError) continue;
    const int64_t seen = ++(f.IsError ? errors : warnings);
    if (options.All || seen <= static_cast<int64_t>(FindingsListed)) Err << PoFindingLine(QuoteName(path), f) << '\n';
  }
  // Those the reader counted without keeping them.
  errors += po.MoreErrors;
  if (options.Warnings) warnings += po.MoreWarnings;
  // With All, what was listed is every finding kept; the rest the reader only counted.
  const int64_t listedErrors = options.All ? errors - po.MoreErrors : static_cast<int64_t>(FindingsListed);
  const int64_t listedWarnings =
      options.All ? warnings - (options.Warnings ? po.MoreWarnings : 0) : static_cast<int64_t>(FindingsListed);
  const char* const more = options.All ? "" : " (--all lists them all)";
  if (errors > listedErrors) Err << MoreFindingsLine(errors - listedErrors, true) << more << '\n';
  if (warnings > listedWarnings) Err << MoreFindingsLine(warnings - listedWarnings, false) << more << '\n';
  for (const PoPrompt& p : prompts) lines.push_back({p.Item, p.Prompt});
  return good;
}
