// The board as the commands and the line mode word it: the lines of the text format, and the
// board's files read for a command, their refusals reported on standard error.
#pragma once
#include <string>
#include <string_view>

#include "text/boardfiles.h"

// The item number (two columns) and the name as shown (UTF-8), padded so that what
// follows stands in one column under the other lines'.
std::string ItemHead(int item, std::string_view shownName);
// One line of the text format: item number, name and the prompt in quotes.
std::string PromptLine(int item, std::string_view name, std::string_view prompt);
// A changed prompt as diff shows it: the line before with "-", the line after with "+".
void WriteChange(int item, std::string_view name, std::string_view before, std::string_view after);
// The header line of an export.
extern const char* const ExportHeader;

// Reads VLM-STR.DAT for a command that needs the item names; reports its errors and
// answers false when the editor would refuse it.
bool LoadNames(DefsFile& defs);
// The item's name, or an empty text when the definitions do not have it.
std::string NameOf(const DefsFile& defs, int item);
// A name without the blanks around it.
std::string TrimmedName(std::string_view name);
// Why a file that names item as given cannot set it when VLM-STR.DAT calls it expected
// (blanks around either ignored): "item N is ... in VLM-STR.DAT, not ..."; empty when alike.
std::string WrongItemName(int item, std::string_view expected, std::string_view given);
// Reads a STRINGS.DAT for a command: the board's own (path is STRINGS.DAT) the way the
// editor reads it, without the lock, a missing one as the defaults the editor would
// create (with a note on standard error); another file as named on the command line.
// Reports why not and sets exitCode when it cannot be used.
bool LoadImage(const std::string& path, StringsImage& image, int& exitCode);
// LoadNames, then LoadImage of the STRINGS.DAT at path; false with exitCode set when
// either cannot be used.
bool LoadBoard(const std::string& path, DefsFile& defs, StringsImage& image, int& exitCode);
