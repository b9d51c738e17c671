// The board's two files read for the commands: without the console, without halting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/defs_read.h"
#include "data/itemdefs.h"
#include "data/strings_reader.h"

// Reads a whole file named on the command line, as cat reads it (a pipe to its writer's
// end); false with error set (the system's reason) when it cannot be opened or read, is a
// directory, or holds more than limit bytes.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error);
// The same of standard input as it was handed over: from where its reader stands, whatever
// it is (a file, a pipe, a socket, a terminal).
bool ReadStandardInput(size_t limit, std::string& bytes, std::string& error);

// VLM-STR.DAT for the commands: read by data/defs_read.h, worded here.
// How many errors, and how many warnings, a command lists; then it says how many more.
constexpr size_t FindingsListed = 20;
// The finding as check words it (UTF-8), without its place; path names the file read.
std::string DefinitionFindingText(const DefsFinding& finding, const std::string& path);
// "VLM-STR.DAT:LINE[:COLUMN]", or the path alone for what concerns the whole file.
std::string DefinitionFindingPlace(const DefsFinding& finding, const std::string& path);
// "... and N more errors" (or warnings): the findings past those listed.
std::string MoreFindingsLine(int64_t more, bool errors);
// True when the editor would accept the file: no errors among the findings.
bool DefinitionsUsable(const DefsFile& defs);
// Writes the errors of the definitions file that it kept to standard error
// ("VLM-STR.DAT:LINE: ..."), how many more there were, and where to see them all.
void ReportDefinitionErrors(const DefsFile& defs, const std::string& path);

// A STRINGS.DAT as a command reads it (data/strings_reader.h): the record and what
// reading it came to.
struct StringsImage {
  StringsRecord Record;  // the record the editor would load; the defaults for a board without one
  StringsOutcome Read;   // the exit code and the reasons of a refusal, the file's size
};

// The one line a command reports for a STRINGS.DAT at path that it cannot use; every
// name in it quoted as QuoteName does.
std::string StringsReadMessage(const std::string& path, const StringsImage& image);
// Of another version: "version V, not the current 1.3000000000E+00", with the size of a
// file too short to hold a version; of a file that is no STRINGS.DAT at all, "not a
// STRINGS.DAT (a file of N bytes; a STRINGS.DAT has 6486)".
std::string StringsVersionMismatch(const StringsImage& image);
// Of a file that cannot be reached or read: the name on the way that failed, and why.
std::string StringsUnreadable(const StringsOutcome& read);
