// The prompts' text format and import's reader on any bytes. Oracles:
//  - the input as a quoted text's inside: decoding stops on a quote, at the end or on
//    the character at fault, never past the input; what decodes re-encodes to a text
//    that decodes to the same bytes;
//  - the input as code page 437 bytes: it encodes to printable UTF-8 (no control
//    characters) that decodes back to it, whole;
//  - the input as an import file, with the sample's names: each bad line is reported
//    once, with its line and a column inside it, in printable UTF-8; every other line
//    with a prompt is taken, items 1 to 80, each once, prompts of at most 80 bytes, and
//    each taken prompt written out again reads back the same;
//  - the input as 80 names and prompts: their export imports back exactly.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "text/importparse.h"
#include "text/output.h"
#include "text/prompttext.h"
#include "fuzz/cli_fuzz_support.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
constexpr const char* ImportPath = "prompts.txt";

DefsFile SampleDefs;

// Decodes text + a closing quote and checks it is read whole, back to bytes.
void CheckReadsBack(const std::string& text, const std::string& bytes) {
  FUZZ_CHECK(PrintableUtf8(text));
  const std::string line = text + "\"";
  size_t pos = 0;
  std::string back, error;
  FUZZ_CHECK(DecodeText(line, pos, back, error));
  FUZZ_CHECK(pos == text.size());
  FUZZ_CHECK(back == bytes);
}

void CheckDecode(std::string_view input) {
  // From the start, and again after each closing quote, as a line's second text is read.
  size_t pos = 0;
  for (int round = 0; round < 4 && pos <= input.size(); ++round) {
    const size_t from = pos;
    std::string bytes, error;
    const bool ok = DecodeText(input, pos, bytes, error);
    FUZZ_CHECK(pos >= from && pos <= input.size());
    if (!ok) {
      FUZZ_CHECK(pos < input.size());
      FUZZ_CHECK(!error.empty() && PrintableUtf8(error));
      return;
    }
    FUZZ_CHECK(pos == input.size() || input[pos] == '"');
    FUZZ_CHECK(bytes.size() <= pos - from);
    CheckReadsBack(EncodeText(bytes), bytes);
    if (pos == input.size()) return;
    ++pos;
  }
}

std::vector<std::string_view> ModelLines(std::string_view text) {
  if (text.substr(0, 3) == Bom) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

bool HoldsPrompt(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line[first] != '#';
}

// Reads "PATH:LINE:COLUMN: message"; false when the line has another shape.
bool ParseReport(const std::string& report, size_t& line, size_t& column, std::string& message) {
  const std::string head = std::string(ImportPath) + ":";
  if (report.compare(0, head.size(), head) != 0) return false;
  size_t i = head.size();
  auto number = [&](size_t& n) {
    const size_t from = i;
    n = 0;
    while (i < report.size() && report[i] >= '0' && report[i] <= '9' && i - from < 9) n = n * 10 + (report[i++] - '0');
    return i > from && i < report.size() && report[i++] == ':';
  };
  if (!number(line) || !number(column)) return false;
  if (report.compare(i, 1, " ") != 0) return false;
  message = report.substr(i + 1);
  return !message.empty();
}

size_t Characters(std::string_view line) {
  size_t n = 0;
  for (char c : line) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

void CheckImport(const std::string& text) {
  std::vector<ImportLine> taken;
  const bool good = ParseImport(ImportPath, text, SampleDefs, taken);
  const std::vector<std::string> reports = SplitOutputLines(TakeCaptured(Err));
  const std::vector<std::string_view> lines = ModelLines(text);
  FUZZ_CHECK(good == reports.empty());

  std::set<size_t> bad;
  for (const std::string& report : reports) {
    size_t line = 0, column = 0;
    std::string message;
    FUZZ_CHECK(ParseReport(report, line, column, message));
    FUZZ_CHECK(line >= 1 && line <= lines.size());
    FUZZ_CHECK(bad.empty() || line > *bad.rbegin());  // in line order, one per line
    FUZZ_CHECK(HoldsPrompt(lines[line - 1]));
    FUZZ_CHECK(column >= 1 && column <= Characters(lines[line - 1]) + 1);
    FUZZ_CHECK(PrintableUtf8(message));
    bad.insert(line);
  }

  // Every other line with a prompt is taken, in order.
  std::vector<size_t> takenFrom;
  for (size_t n = 1; n <= lines.size(); ++n)
    if (HoldsPrompt(lines[n - 1]) && !bad.count(n)) takenFrom.push_back(n);
  FUZZ_CHECK(taken.size() == takenFrom.size());
  std::set<int> items;
  for (size_t k = 0; k < taken.size(); ++k) {
    const ImportLine& t = taken[k];
    FUZZ_CHECK(t.Item >= 1 && t.Item <= RequiredItems);
    FUZZ_CHECK(items.insert(t.Item).second);
    FUZZ_CHECK(t.Prompt.size() <= 80);
    // The line names its item first (leading zeros allowed).
    const std::string_view line = lines[takenFrom[k] - 1];
    int number = 0;
    for (size_t i = line.find_first_not_of(' '); i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
      number = number * 10 + (line[i] - '0');
    FUZZ_CHECK(number == t.Item);
    // Written out as export writes it, it reads back the same.
    const std::string again = PromptLine(t.Item, NameOf(SampleDefs, t.Item), t.Prompt);
    FUZZ_CHECK(PrintableUtf8(again));
    ImportLine back{};
    size_t at = 0;
    FUZZ_CHECK(ParseLine(again, SampleDefs, back, at).empty());
    FUZZ_CHECK(back.Item == t.Item && back.Prompt == t.Prompt);
  }
}

// 80 names and prompts cut from the input, bytes taken in turn and over again.
void CheckExportImportsBack(const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_t next = 0;
  auto byte = [&] { return static_cast<char>(data[next++ % size]); };
  DefsFile defs{};
  defs.Opened = true;
  defs.Count = RequiredItems;
  std::vector<std::string> prompts;
  std::vector<std::string> names(RequiredItems);  // the items' names point into these
  for (int item = 1; item <= RequiredItems; ++item) {
    std::string& name = names[item - 1];
    // A name is a definitions line: no carriage return, no end-of-file mark.
    for (int n = static_cast<uint8_t>(byte()) % 36; n > 0; --n) {
      char c = byte();
      name += c == '\r' ? '\n' : c == '\x1A' ? '\x1B' : c;
    }
    DefItem d{};
    d.Name = name;
    defs.Items.push_back(d);
    std::string prompt;
    for (int n = static_cast<uint8_t>(byte()) % 81; n > 0; --n) prompt += byte();
    prompts.push_back(prompt);
  }
  // Either as export writes it, or as an editor on another system may save it again.
  const bool dos = data[0] & 1;
  const std::string end = dos ? "\r\n" : "\n";
  std::string text = std::string(dos ? Bom : "") + ExportHeader + end;
  for (int item = 1; item <= RequiredItems; ++item) {
    const std::string line = PromptLine(item, defs.Items[item - 1].Name, prompts[item - 1]);
    FUZZ_CHECK(PrintableUtf8(line));
    text += line + end;
  }

  std::vector<ImportLine> taken;
  const bool good = ParseImport(ImportPath, text, defs, taken);
  const std::string reports = TakeCaptured(Err);
  if (!good) std::fprintf(stderr, "%s", reports.c_str());
  FUZZ_CHECK(good && reports.empty());
  FUZZ_CHECK(taken.size() == static_cast<size_t>(RequiredItems));
  for (int item = 1; item <= RequiredItems; ++item) {
    FUZZ_CHECK(taken[item - 1].Item == item);
    FUZZ_CHECK(taken[item - 1].Prompt == prompts[item - 1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SampleDefs = ReadDefinitions(VLM_SAMPLES_DIR "/VLM-STR.DAT");
  FUZZ_CHECK(DefinitionsUsable(SampleDefs) && SampleDefs.Items.size() == static_cast<size_t>(RequiredItems));
  CaptureStream(Err, "import-errors");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input itself, not a copy, so that a read past its end is caught.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckDecode(input);
  const std::string bytes(input);
  CheckReadsBack(EncodeText(bytes), bytes);
  CheckImport(bytes);
  CheckExportImportsBack(data, size);
  return 0;
}
