#include "cli/exportpo.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

#include "base/ascii.h"

#include "cli/commands.h"
#include "text/output.h"
#include "cli/po.h"
#include "text/prompttext.h"
#include "base/halt.h"

namespace {

// When a template is made, as xgettext writes it: now, or SOURCE_DATE_EPOCH for a
// reproducible build.
std::string CreationDate() {
  time_t now = ::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    if (end != epoch && *end == '\0' && value >= 0) now = static_cast<time_t>(value);
  }
  struct tm utc {};
  char text[32] = "";
  if (::gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
  return text;
}

}  // namespace

bool PoExportText(const DefsFile& defs, const StringsRecord& board, const PoExportOptions& options, std::string& out,
                  int& exitCode) {
  StringsRecord source{};
  PoHeader header{options.Language, PoDefaultsSource, options.Template ? CreationDate() : ""};
  if (options.SourcePath.empty()) {
    FillDefaultStrings(source);
  } else {
    StringsImage image;
    if (!LoadImage(options.SourcePath, image, exitCode)) return false;
    source = image.Record;
    header.Source = PoFileSource(options.SourcePath);
  }
  std::vector<PoItem> items;
  for (int item = 1; item <= RequiredItems; ++item) {
    const int slot = SlotOfItem(item);
    const DefItem* d = static_cast<size_t>(item) <= defs.Items.size() ? &defs.Items[item - 1] : nullptr;
    items.push_back({item, std::string(d ? d->Name : ""), std::string(d ? d->Help : ""), d ? d->NameLine : 0,
                     source.Prompts[slot].Str(), board.Prompts[slot].Str()});
  }
  std::string error;
  if (!WritePo(header, items, options.Template, out, error)) {
    Complain(error);
    exitCode = ExitFound;
    return false;
  }
  return true;
}

namespace {

// The lines of a text, without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// The item a line of the text format is about, 0 for none (the header, a comment).
int ItemOfLine(std::string_view line) {
  size_t i = line.find_first_not_of(' ');
  int item = 0;
  for (; i < line.size() && i < 8 && line[i] >= '0' && line[i] <= '9'; ++i) item = item * 10 + (line[i] - '0');
  return item >= 1 && item <= RequiredItems ? item : 0;
}

// Each item's lines of the text format, keyed by item; what is not an item's goes under 0.
// lineOf gets the 1-based line each item begins on.
std::map<int, std::string> Pieces(std::string_view text, std::map<int, int>& lineOf) {
  std::map<int, std::string> pieces;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const int current = ItemOfLine(lines[n]);
    if (current) lineOf.emplace(current, static_cast<int>(n) + 1);
    pieces[current] += std::string(lines[n]) + "\n";
  }
  return pieces;
}

// A header value from a file as a line shows it: control characters as "?".
std::string Printable(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// The item a PO entry is about, 0 for none.
int ItemOfEntry(const PoMessage& m) {
  int item = 0;
  std::string name;
  if (!m.HasContext || !ParsePoContext(m.Context, item, name)) return 0;
  return item >= 1 && item <= RequiredItems ? item : 0;
}

// Whether two values of a header field mean the same: MIME's fields ignore case
// ("charset=utf-8", as some PO writers spell it); the others are compared as written.
bool SameHeaderValue(std::string_view name, std::string_view a, std::string_view b) {
  if (SameIgnoringCase(name, "Content-Type") || SameIgnoringCase(name, "Content-Transfer-Encoding"))
    return SameIgnoringCase(a, b);
  return a == b;
}

// export --check of a PO file: entry by entry (msgctxt, msgid, msgstr, fuzzy or not) and
// the header fields export writes, so that a file wrapped or ordered anew, or whose
// comments and flags a tool rewrote or dropped, passes.
int CheckPoFile(const std::string& shown, const std::string& text, const std::string& expected, const DefsFile& defs) {
  const PoFile have = ReadPo(text), want = ReadPo(expected);
  if (PoHasErrors(have)) {
    for (const PoFinding& f : have.Findings)
      if (f.IsError) Out << PoFindingLine(shown, f) << '\n';
    Out << shown << ": not what export writes now; vlmstr export --po writes it anew\n";
    return ExitFound;
  }
  int differ = 0;
  for (const auto& field : want.Fields) {
    const std::string& name = field.first;
    const std::string& value = field.second;
    // The dates are the tools' to set.
    if (SameIgnoringCase(name, "POT-Creation-Date") || SameIgnoringCase(name, "PO-Revision-Date")) continue;
    const auto it = std::find_if(have.Fields.begin(), have.Fields.end(),
                                 [&](const auto& f) { return SameIgnoringCase(f.first, name); });
    if (it == have.Fields.end()) {
      Out << shown << ": the header has no " << name << ": field; export writes \"" << value << "\"\n";
      ++differ;
    } else if (!SameHeaderValue(name, it->second, value)) {
      Out << shown << ": the header's " << name << ": is \"" << Printable(it->second) << "\"; export writes \"" << value
          << "\"\n";
      ++differ;
    }
  }
  std::map<int, const PoMessage*> entries;  // the file's entries by item, fuzzy ones too
  for (const std::vector<PoMessage>* list : {&have.Messages, &have.Fuzzy})
    for (const PoMessage& m : *list) {
      const int item = ItemOfEntry(m);
      if (item == 0 || !entries.emplace(item, &m).second) {
        Out << shown << ':' << m.Start.Line << ": an entry that export does not write\n";
        ++differ;
      }
    }
  int listed = 0;
  for (const PoMessage& w : want.Messages) {
    const int item = ItemOfEntry(w);
    const auto it = entries.find(item);
    std::string what;
    if (it == entries.end()) {
      what = "is missing";
    } else {
      const PoMessage& h = *it->second;
      const bool fuzzy = &h >= have.Fuzzy.data() && &h < have.Fuzzy.data() + have.Fuzzy.size();
      std::vector<const char*> parts;
      if (h.Context != w.Context) parts.push_back("msgctxt");
      if (h.Id != w.Id) parts.push_back("msgid");
      if (h.Str != w.Str) parts.push_back("msgstr");
      if (fuzzy) parts.push_back("fuzzy flag");
      if (parts.empty()) continue;
      what = "differs: its";
      for (size_t k = 0; k < parts.size(); ++k) what += std::string(k == 0 ? " " : k + 1 == parts.size() ? " and " : ", ") + parts[k];
    }
    ++listed;
    Out << shown << ':' << (it == entries.end() ? std::string("-") : std::to_string(it->second->Start.Line)) << ": item "
        << item << " (" << EncodeText(NameOf(defs, item)) << ") " << what << '\n';
  }
  if (differ == 0 && listed == 0) return ExitOk;
  Out << shown << ": not what export writes now";
  if (listed) Out << " (" << listed << (listed == 1 ? " item differs" : " items differ") << ")";
  Out << "; vlmstr export --po writes it anew\n";
  return ExitFound;
}

}  // namespace

int CheckExportFile(const std::string& path, const std::string& expected, bool po, const DefsFile& defs) {
  std::string text, error;
  if (!ReadWholeFile(path, 4 * 1024 * 1024, text, error)) {
    Complain(path, error);
    return ExitFileError;
  }
  if (text == expected) return ExitOk;
  const std::string shown = QuoteName(path);
  // A file of the other kind differs in every item: say which it is instead.
  if (!text.empty() && LooksLikePo(text) != po) {
    Out << shown << (po ? ": the text export, not a PO file; vlmstr export --check compares it\n"
                        : ": a PO file, not the text export; vlmstr export --po --check compares it\n");
    return ExitFound;
  }
  if (po) return CheckPoFile(shown, text, expected, defs);
  std::map<int, int> lineOfFile, lineOfExpected;
  std::map<int, std::string> have = Pieces(text, lineOfFile), want = Pieces(expected, lineOfExpected);
  int listed = 0;
  for (int item = 1; item <= RequiredItems; ++item) {
    if (have[item] == want[item]) continue;
    ++listed;
    const auto at = lineOfFile.find(item);
    const int line = at != lineOfFile.end() ? at->second : 0;
    Out << shown << ':' << (line ? std::to_string(line) : std::string("-")) << ": item " << item << " ("
        << EncodeText(NameOf(defs, item)) << ") " << (have[item].empty() ? "is missing" : "differs") << '\n';
  }
  if (have[0] != want[0]) Out << shown << ": the lines that are no item's prompt differ (the header, comments)\n";
  Out << shown << ": not what export writes now";
  if (listed) Out << " (" << listed << (listed == 1 ? " item differs" : " items differ") << ")";
  Out << "; vlmstr export writes it anew\n";
  return ExitFound;
}
