// check and its readers on any VLM-STR.DAT and STRINGS.DAT. The input is a flags byte
// (bit 0: no STRINGS.DAT, bit 1: no VLM-STR.DAT), the length of VLM-STR.DAT in two bytes
// (low first), its bytes, and STRINGS.DAT: the rest. Oracles:
//  - the readers: the definitions' items stay within their capacities and their lines
//    within the file, the findings in line order, a stray line feed's column on one, at
//    most FindingsListed of each kind kept and all counted, the editor's stop just where
//    there is an error; the strings image is the file's first 6486 bytes, zero-filled,
//    with the file's size;
//  - check itself: it ends with success or "found", writes nothing to standard error,
//    and every line of its report is printable UTF-8 of the known shapes, naming only
//    lines the file has (as the editor reads lines: CR ends one, or LF in a file without
//    CR; character 26 ends the file), a line about item N one of its three; the tally
//    counts the lines, and those past FindingsListed of a kind are counted in one line.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "text/output.h"
#include "data/itemdefs.h"
#include "data/strings_file.h"
#include "base/halt.h"
#include "fuzz/cli_fuzz_support.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_check.h"

namespace {

// The lines of a definitions file as check counts them (CR ends one, or LF in a file
// without CR; character 26 ends the file), each without its line end.
std::vector<std::string_view> ModelLines(std::string_view file) {
  file = file.substr(0, file.find('\x1A'));
  const bool lfOnly = file.find('\n') != std::string_view::npos && file.find('\r') == std::string_view::npos;
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] != (lfOnly ? '\n' : '\r')) continue;
    lines.push_back(file.substr(start, i - start));
    if (!lfOnly && i + 1 < file.size() && file[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < file.size()) lines.push_back(file.substr(start));
  return lines;
}

void CheckReaders(bool defsPresent, bool stringsPresent, std::string_view stringsFile,
                  const std::vector<std::string_view>& lines) {
  const size_t lineCount = lines.size();
  const DefsFile defs = ReadDefinitions(DefinitionsFileName);
  FUZZ_CHECK(defs.Opened == defsPresent);
  FUZZ_CHECK(defs.Count >= 0 && defs.Items.size() == std::min<size_t>(defs.Count, MaxItems));
  FUZZ_CHECK(static_cast<size_t>(defs.Count) <= (lineCount + 2) / 3);
  for (const DefItem& d : defs.Items) {
    FUZZ_CHECK(d.Name.size() <= 35 && d.Help.size() <= 80 && d.TypeLine.size() <= 35);
    FUZZ_CHECK(d.NameLine >= 1 && static_cast<size_t>(d.NameLine) <= lineCount);
  }
  int last = 0;
  size_t errors = 0, warnings = 0;
  for (const DefsFinding& f : defs.Findings) {
    // An end-of-file mark may stand at the start of the line after the last.
    FUZZ_CHECK(f.Line >= 0 && static_cast<size_t>(f.Line) <= lineCount + (f.Problem == DefsProblem::EndMark));
    const int line = f.Line ? f.Line : INT_MAX;
    FUZZ_CHECK(line >= last);
    last = line;
    ++(f.IsError ? errors : warnings);
    // A stray line feed's column is one in its line.
    if (f.Problem == DefsProblem::StrayLf)
      FUZZ_CHECK(f.Column >= 1 && static_cast<size_t>(f.Column) <= lines[f.Line - 1].size() &&
                 lines[f.Line - 1][f.Column - 1] == '\n' && lines[f.Line - 1].find('\n') == size_t(f.Column - 1));
  }
  // A bounded number of each kind kept, every one counted.
  FUZZ_CHECK(errors == std::min<size_t>(defs.Errors, FindingsListed));
  FUZZ_CHECK(warnings == std::min<size_t>(defs.Warnings, FindingsListed));
  // The editor takes exactly 80 items, and stops just where the file has an error.
  if (DefinitionsUsable(defs)) FUZZ_CHECK(defsPresent && defs.Count == RequiredItems);
  FUZZ_CHECK(DefinitionsUsable(defs) == (defs.Editor.Stop == DefsStop::None));

  StringsImage image;
  image.Read = ReadBoardStrings(image.Record);
  FUZZ_CHECK(image.Read.Missing == !stringsPresent);
  if (!stringsPresent) {
    FUZZ_CHECK(image.Read.Ok());
    return;
  }
  std::string record(stringsFile.substr(0, sizeof(StringsRecord)));
  record.resize(sizeof(StringsRecord), '\0');
  FUZZ_CHECK(static_cast<size_t>(image.Read.Size) == stringsFile.size());
  FUZZ_CHECK(std::memcmp(&image.Record, record.data(), record.size()) == 0);
  const bool versionOk = std::memcmp(record.data(), CurrentVersion, sizeof CurrentVersion) == 0;
  FUZZ_CHECK(image.Read.Exit == (versionOk ? ExitOk : ExitVersion));
  FUZZ_CHECK(PrintableUtf8(StringsReadMessage(StringsFileName, image)));
}

// Reads the place at the start of a report line: "VLM-STR.DAT:LINE", "VLM-STR.DAT",
// "STRINGS.DAT" or "STRINGS.DAT: item N "NAME"[, column C]" and the ": " after it. Sets
// kind to the offset after that; false for another shape.
bool ReportPlace(const std::string& r, std::string& file, size_t& line, size_t& kind) {
  size_t i = 0;
  auto number = [&](size_t& n) {
    const size_t from = i;
    n = 0;
    while (i < r.size() && r[i] >= '0' && r[i] <= '9' && i - from < 9) n = n * 10 + (r[i++] - '0');
    return i > from && n > 0;
  };
  auto take = [&](std::string_view s) {
    if (r.compare(i, s.size(), s) != 0) return false;
    i += s.size();
    return true;
  };
  line = 0;
  if (take(DefinitionsFileName)) {
    file = DefinitionsFileName;
    size_t column = 0;
    if (r.compare(i, 2, ": ") != 0 && (!take(":") || !number(line))) return false;
    if (r.compare(i, 2, ": ") != 0 && (!take(":") || !number(column))) return false;
  } else if (take(StringsFileName)) {
    file = StringsFileName;
    if (take(": item ")) {
      size_t item = 0, column = 0;
      if (!number(item) || item > RequiredItems) return false;
      if (take(" \"")) {
        while (i < r.size() && r[i] != '"') i += r[i] == '\\' ? 2 : 1;
        if (!take("\"")) return false;
      }
      if (take(", column ") && (!number(column) || column > 80)) return false;
    }
  } else {
    return false;
  }
  kind = i + 2;
  return take(": ");
}

void CheckReport(size_t lineCount) {
  char name[] = "check";
  char* argv[] = {name, nullptr};
  const int code = CheckCommand(1, argv);
  const std::string errors = TakeCaptured(Err);
  FUZZ_CHECK(errors.empty());
  const std::vector<std::string> report = SplitOutputLines(TakeCaptured(Out));
  FUZZ_CHECK(!report.empty());
  // At most FindingsListed of each kind, a line for each kind's rest, the tally.
  FUZZ_CHECK(report.size() <= 2 * FindingsListed + 3);

  long long errorCount = 0, warningCount = 0;
  size_t lastDefsLine = 0;
  bool wholeFileSeen = false;
  // The lines of each kind past those listed, said in one line each before the tally.
  size_t end = report.size() - 1;
  for (const char* kind : {" more warning", " more error"}) {
    if (end == 0) break;
    const std::string& r = report[end - 1];
    const size_t at = r.find(kind);
    if (r.rfind("... and ", 0) != 0 || at == std::string::npos) continue;
    const long long more = std::stoll(r.substr(8, at - 8));
    FUZZ_CHECK(more > 0);
    FUZZ_CHECK(r == "... and " + std::to_string(more) + kind + (more == 1 ? "" : "s") + " (--all lists them all)");
    (kind[6] == 'e' ? errorCount : warningCount) += more;
    --end;
  }
  long long errorsListed = 0, warningsListed = 0;
  for (size_t k = 0; k < end; ++k) {
    const std::string& r = report[k];
    FUZZ_CHECK(PrintableUtf8(r));
    FUZZ_CHECK(r.size() < 1024);
    std::string file;
    size_t line = 0, kind = 0;
    FUZZ_CHECK(ReportPlace(r, file, line, kind));
    // An end-of-file mark may stand at the start of the line after the last.
    FUZZ_CHECK(line <= lineCount + (r.find(": warning: an end-of-file mark ") != std::string::npos));
    if (file == DefinitionsFileName) {
      // In line order, what concerns the whole file after the numbered lines.
      if (line == 0) wholeFileSeen = true;
      FUZZ_CHECK(line == 0 || (!wholeFileSeen && line >= lastDefsLine));
      if (line) lastDefsLine = line;
    } else {
      FUZZ_CHECK(line == 0);
    }
    const bool isError = r.compare(kind, 7, "error: ") == 0;
    const bool isWarning = r.compare(kind, 9, "warning: ") == 0;
    FUZZ_CHECK(isError != isWarning);
    (isError ? errorCount : warningCount)++;
    (isError ? errorsListed : warningsListed)++;
    // A numbered line about item N is one of its three lines.
    if (line) {
      for (size_t i = r.find("item ", kind); i != std::string::npos; i = r.find("item ", i + 1)) {
        size_t item = 0;
        for (size_t j = i + 5; j < r.size() && r[j] >= '0' && r[j] <= '9' && item < 100000000; ++j)
          item = item * 10 + (r[j] - '0');
        if (item == 0) continue;
        FUZZ_CHECK(line + 2 >= 3 * item && line <= 3 * item);
        break;
      }
    }
  }
  FUZZ_CHECK(errorsListed <= static_cast<long long>(FindingsListed) &&
             warningsListed <= static_cast<long long>(FindingsListed));
  // Some left unlisted only once FindingsListed are.
  FUZZ_CHECK(errorCount == errorsListed || errorsListed == static_cast<long long>(FindingsListed));
  FUZZ_CHECK(warningCount == warningsListed || warningsListed == static_cast<long long>(FindingsListed));
  const std::string tally = std::to_string(errorCount) + (errorCount == 1 ? " error, " : " errors, ") +
                            std::to_string(warningCount) + (warningCount == 1 ? " warning" : " warnings");
  FUZZ_CHECK(report.back() == tally);
  FUZZ_CHECK(code == (errorCount ? ExitFound : ExitOk));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CaptureStream(Out, "check-output");
  CaptureStream(Err, "check-errors");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [flags, defsFile, stringsFile] = SplitBoardInput(data, size);
  const bool stringsPresent = !(flags & 1), defsPresent = !(flags & 2);

  InScratchDir here;
  ::unlink(DefinitionsFileName);
  ::unlink(StringsFileName);
  if (defsPresent) PutFile(DefinitionsFileName, reinterpret_cast<const uint8_t*>(defsFile.data()), defsFile.size());
  if (stringsPresent)
    PutFile(StringsFileName, reinterpret_cast<const uint8_t*>(stringsFile.data()), stringsFile.size());
  const std::vector<std::string_view> lines = defsPresent ? ModelLines(defsFile) : std::vector<std::string_view>();

  CheckReaders(defsPresent, stringsPresent, stringsFile, lines);
  CheckReport(lines.size());
  return 0;
}
