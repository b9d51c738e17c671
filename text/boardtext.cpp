// The text format's lines, the item names, the board's files read for a command.
#include "text/boardtext.h"

#include <string>

#include "text/output.h"
#include "text/prompttext.h"
#include "base/exit_codes.h"

const char* const ExportHeader =
    "# vlmstr prompts, UTF-8: item number, name, \"prompt\"; \\\" is a quote, \\\\ a backslash, "
    "\\xHH the byte HH; vlmstr import reads it back";

namespace {
// Counted in characters as shown, not bytes. With two columns of number, a blank, 35 of name and a
// blank, what follows starts in column 40.
constexpr size_t NameColumns = 35;
}

std::string ItemHead(int item, std::string_view shownName) {
  std::string head = item < 10 ? " " : "";
  head += std::to_string(item);
  head += ' ';
  head += shownName;
  // ColumnOf gives the 1-based column just past the name, so one less is its length in characters;
  // a glyph of several UTF-8 bytes counts once.
  const size_t columns = ColumnOf(shownName, shownName.size()) - 1;
  // A name of 10 characters gets 26 blanks; one of 35 or more gets a single blank, so it pushes
  // its line out of the column but never touches what follows.
  head.append(columns < NameColumns ? NameColumns - columns + 1 : 1, ' ');
  return head;
}

std::string PromptLine(int item, std::string_view name, std::string_view prompt) {
  std::string line = ItemHead(item, EncodeText(name));
  line += '"';
  line += EncodeText(prompt);
  line += '"';
  return line;
}

void WriteChange(int item, std::string_view name, std::string_view before, std::string_view after) {
  Out << '-' << PromptLine(item, name, before) << '\n';
  Out << '+' << PromptLine(item, name, after) << '\n';
}

bool LoadNames(DefsFile& defs) {
  defs = ReadDefinitions(DefinitionsFileName);
  if (DefinitionsUsable(defs)) return true;
  ReportDefinitionErrors(defs, DefinitionsFileName);
  return false;
}

std::string NameOf(const DefsFile& defs, int item) {
  // Items count from 1, the vector from 0. The test for item < 1 has to come first, since a
  // negative number cast to size_t would be huge.
  if (item < 1 || static_cast<size_t>(item) > defs.Items.size()) return "";
  return std::string(defs.Items[static_cast<size_t>(item) - 1].Name);
}

std::string TrimmedName(std::string_view name) {
  const size_t b = name.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  // A non-blank exists here, so find_last_not_of finds one too: for "  Ab " b is 2, the last is 3
  // and the length 2.
  return std::string(name.substr(b, name.find_last_not_of(' ') - b + 1));
}

std::string WrongItemName(int item, std::string_view expected, std::string_view given) {
  const std::string want = TrimmedName(expected), got = TrimmedName(given);
  if (want == got) return "";
  return "item " + std::to_string(item) + " is \"" + EncodeText(want) + "\" in " + DefinitionsFileName + ", not \"" +
         EncodeText(got) + "\"";
}

bool LoadImage(const std::string& path, StringsImage& image, int& exitCode) {
  // Compared as text: another spelling of the same path is read as a named file.
  const bool board = path == StringsFileName;
  image.Read = board ? ReadBoardStrings(image.Record) : ReadNamedStrings(path, image.Record);
  if (image.Read.Ok()) {
    // What the editor would create; nothing is written here.
    if (image.Read.Missing) Complain(QuoteName(path) + " not found; reading the built-in default prompts");
    return true;
  }
  Complain(StringsReadMessage(path, image));
  // Set on failure only; a successful read leaves the caller's exitCode as it was.
  exitCode = image.Read.Exit;
  return false;
}

bool LoadBoard(const std::string& path, DefsFile& defs, StringsImage& image, int& exitCode) {
  // The names come first: when they are refused, the strings file is not read and image stays
  // untouched.
  if (!LoadNames(defs)) {
    exitCode = ExitDefinitions;
    return false;
  }
  return LoadImage(path, image, exitCode);
}
