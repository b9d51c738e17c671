// export's other forms: the prompts as a PO file, and the check that a committed export is
// what export writes now.
#pragma once
#include <string>

#include "text/boardfiles.h"

// What export --po writes.
struct PoExportOptions {
  std::string SourcePath;  // --source: the STRINGS.DAT whose prompts are the msgids; empty for the defaults
  std::string Language;    // --language, empty for none
  bool Template = false;   // --template: every msgstr empty
};

// The PO text of the board's prompts (board) with the names and help lines of defs.
// False, the reason reported on standard error and exitCode set, when the source cannot
// be read or a text cannot be carried by PO.
bool PoExportText(const DefsFile& defs, const StringsRecord& board, const PoExportOptions& options, std::string& out,
                  int& exitCode);

// export --check: compares the file at path with expected, the text export would write
// (PO when po is set). Writes each item that differs to standard output as
// "PATH:LINE: item N (NAME) differs" (LINE of the file, or where it would be) and
// answers ExitOk when the file holds exactly expected, ExitFound when it does not,
// ExitFileError when it cannot be read.
int CheckExportFile(const std::string& path, const std::string& expected, bool po, const DefsFile& defs);
