// The text format read for import: one line at a time, every bad line reported.
#include "text/importparse.h"

#include <map>

#include "text/boardtext.h"
#include "text/giventext.h"
#include "text/output.h"
#include "text/prompttext.h"
#include "base/quote.h"

// Works left to right with pos as the reading position, while at trails behind on the spot a
// message should point to. into.Item is set last, so into counts only when the result is empty;
// after an error into.Prompt may hold part of a text.
std::string ParseLine(std::string_view line, const DefsFile& defs, ImportLine& into, size_t& at) {
  size_t pos = 0;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  at = pos;
  int item = 0;
  size_t digits = 0;
  // The whole run of digits, so that the message shows the number as given; its value
  // only as far as it can be an item.
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
    // Four digits at most are added up, so a long run cannot overflow item. "0012" is item 12;
    // "00012" adds up to 1 and is refused below for its five digits.
    if (digits < 4) item = item * 10 + (line[pos] - '0');
    ++pos, ++digits;
  }
  if (digits == 0) return "expected an item number at the start of the line";
  if (item < 1 || item > RequiredItems || digits > 4)
    return "no item " + QuoteName(line.substr(at, pos - at)) + "; " + ItemRangeText();
  if (pos >= line.size() || line[pos] != ' ') {
    at = pos;
    return "expected a blank after the item number";
  }
  std::string name, error;
  // at moves on to the name for the mismatch message, but pos stays on the blanks: DecodeText
  // takes them into name and WrongItemName trims them.
  at = pos;
  while (at < line.size() && line[at] == ' ') ++at;
  if (!DecodeText(line, pos, name, error)) {
    at = pos;
    return error;
  }
  if (pos >= line.size()) {
    at = pos;
    return "the prompt is missing: it follows the name in double quotes";
  }
  if (std::string wrong = WrongItemName(item, NameOf(defs, item), name); !wrong.empty()) return wrong;
  // Keeps the offset of the opening quote, which the messages about a missing closing quote and an
  // overlong prompt point to.
  const size_t open = pos++;
  if (!DecodeText(line, pos, into.Prompt, error)) {
    at = pos;
    return error;
  }
  // DecodeText also succeeds when it runs off the end of the line, so this is where an unclosed
  // prompt is caught.
  if (pos >= line.size()) {
    at = open;
    return "the closing quote is missing";
  }
  ++pos;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos < line.size()) {
    at = pos;
    return "text after the closing quote (a quote inside a prompt is written \\\")";
  }
  // Measured after decoding: \x07 takes four characters in the file but counts as one here.
  if (into.Prompt.size() > 80) {
    at = open;
    return "a prompt of " + std::to_string(into.Prompt.size()) + " characters; a prompt holds at most 80";
  }
  into.Item = item;
  return "";
}

// Good lines are appended in file order even when others are bad, so lines may be used only if the
// result is true.
bool ParseImport(const std::string& path, const std::string& text, const DefsFile& defs,
                 std::vector<ImportLine>& lines, bool all) {
  bool good = true;
  int64_t bad = 0;
  std::map<int, int> seen;  // item to the line that set it
  size_t start = 0;
  // A byte order mark at the start, as some editors write it, is no part of the text.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // Without this, the carriage return of a CRLF line would be taken for text after the closing
    // quote.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == '#') continue;
    ImportLine parsed{};
    size_t at = 0;
    std::string error = ParseLine(line, defs, parsed, at);
    if (error.empty()) {
      // emplace keeps the first entry, so a third setting of an item also names the first line. A
      // line that failed to parse is not entered.
      auto [it, fresh] = seen.emplace(parsed.Item, number);
      if (fresh) {
        lines.push_back(parsed);
        continue;
      }
      error = "item " + std::to_string(parsed.Item) + " is set twice (first on line " + std::to_string(it->second) + ")";
      at = first;
    }
    // With all, bad is not counted and stays 0, which also keeps the closing count from being
    // printed.
    if (all || ++bad <= static_cast<int64_t>(FindingsListed))
      Err << QuoteName(path) << ':' << number << ':' << static_cast<long long>(ColumnOf(line, at)) << ": " << error
          << '\n';
    good = false;
  }
  if (bad > static_cast<int64_t>(FindingsListed))
    Err << MoreFindingsLine(bad - static_cast<int64_t>(FindingsListed), true) << " (--all lists them all)\n";
  return good;
}
