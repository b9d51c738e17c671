// The board's two files read for the commands: without the console, without halting,
// every problem kept so that check can report them all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/itemdefs.h"
#include "data/strings_reader.h"

// Reads a whole file; false with error set (the system's reason) when it cannot be
// opened or read, or holds more than limit bytes. With wait, the file may be a pipe that
// is read to its end (a file named on the command line); without, anything but a regular
// file is refused unread. errnum, when given, gets the errno of the failure (0 for a file
// over the limit or not a regular file).
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                   int* errnum = nullptr, bool wait = false);

// One problem found in a file.
struct Finding {
  bool IsError;         // an error; else a warning
  int Line;             // 1-based line of the definitions file, 0 when none applies
  std::string Message;  // what is wrong, UTF-8
};

// One item of VLM-STR.DAT as the editor reads it.
struct DefItem {
  std::string Name;      // cut to 35 characters, code page 437
  std::string Help;      // cut to 80
  std::string TypeLine;  // cut to 35
  int NameLine;          // line numbers of the three lines (the last line when missing)
  bool TypeOk;           // the keyword is one of the twelve
  ItemType Type;         // valid when TypeOk
};

// VLM-STR.DAT read in full: the items and every problem.
struct DefsFile {
  bool Opened;                    // the file could be read
  bool LfOnly;                    // its lines end with LF alone (read as if they ended CR LF)
  std::vector<DefItem> Items;     // in file order; items past 200 are counted, not kept
  int Count;                      // the number of items the file holds
  std::vector<Finding> Findings;  // errors and warnings, in file order
};

// Reads the definitions file at path the way the editor does, noting each problem.
DefsFile ReadDefinitions(const std::string& path);
// True when the editor would accept the file: no errors among the findings.
bool DefinitionsUsable(const DefsFile& defs);
// Writes each error of the definitions file to standard error ("VLM-STR.DAT:LINE: ...").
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
// file too short to hold a version.
std::string StringsVersionMismatch(const StringsImage& image);
// Of a file that cannot be reached or read: the name on the way that failed, and why.
std::string StringsUnreadable(const StringsOutcome& read);
