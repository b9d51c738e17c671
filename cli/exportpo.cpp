#include "cli/exportpo.h"

#include <map>

#include "cli/commands.h"
#include "text/output.h"
#include "cli/po.h"
#include "text/prompttext.h"
#include "screen/halt.h"

bool PoExportText(const DefsFile& defs, const StringsRecord& board, const PoExportOptions& options, std::string& out,
                  int& exitCode) {
  StringsRecord source{};
  PoHeader header{options.Language, PoDefaultsSource};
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

// Each item's lines (for PO: its entry, from its first comment), keyed by item; what is
// not an item's goes under 0. lineOf gets the 1-based line each item begins on.
std::map<int, std::string> Pieces(std::string_view text, bool po, std::map<int, int>& lineOf) {
  std::map<int, std::string> pieces;
  const std::vector<std::string_view> lines = SplitLines(text);
  int current = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    if (po) {
      // An entry begins after an empty line; its msgctxt names the item.
      if (line.empty()) current = 0;
      if (line.substr(0, 9) == "msgctxt \"") {
        int item = ItemOfLine(line.substr(9));
        current = item;
        if (item) lineOf.emplace(item, static_cast<int>(n) + 1);
        // The comments before the msgctxt belong to the entry too.
        size_t back = n;
        std::string lead;
        while (back > 0 && !lines[back - 1].empty() && lines[back - 1][0] == '#') lead.insert(0, std::string(lines[--back]) + "\n");
        if (item && !lead.empty()) {
          std::string& rest = pieces[0];
          if (rest.size() >= lead.size() && rest.compare(rest.size() - lead.size(), lead.size(), lead) == 0)
            rest.resize(rest.size() - lead.size());
          pieces[item] += lead;
        }
      }
    } else {
      current = ItemOfLine(line);
      if (current) lineOf.emplace(current, static_cast<int>(n) + 1);
    }
    pieces[current] += std::string(line) + "\n";
  }
  return pieces;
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
  std::map<int, int> lineOfFile, lineOfExpected;
  std::map<int, std::string> have = Pieces(text, po, lineOfFile), want = Pieces(expected, po, lineOfExpected);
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
  Out << "; vlmstr export" << (po ? " --po" : "") << " writes it anew\n";
  return ExitFound;
}
