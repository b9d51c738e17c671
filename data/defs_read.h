// VLM-STR.DAT read the way the editor reads it, headless: the items, every problem found
// as data, and where the editor's start-up stops with which message. Shared by the
// editor and the commands. The file streams through a fixed buffer, so memory stays
// bounded whatever the file holds; items past the table are counted, not kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/itemdefs.h"

// One item as the editor reads it. Its texts lie in the DefsFile's Text (or, for an item
// made by hand, wherever its maker keeps them).
struct DefItem {
  std::string_view Name;      // cut to NameCapacity, code page 437
  std::string_view Help;      // cut to HelpCapacity
  std::string_view TypeLine;  // cut to TypeLineCapacity
  int NameLine;          // the 1-based line of the name; the help and type lines follow it
  bool TypeOk;           // the keyword is one of the twelve
  ItemType Type;         // valid when TypeOk
  int16_t Min, Max;      // the bounds of an Int item; 0 for the others
};

// What a finding is about. The commands word them (text/boardfiles.h).
enum class DefsProblem : uint8_t {
  CannotRead,      // the file cannot be opened or read: Number is the errno
  NotRegular,      // a pipe, a device or a socket in the file's place
  TooLarge,        // over DefinitionsSizeLimit (Number), at the open or while read
  LfOnly,          // the lines end with LF alone: the editor reads the file as one line
  StrayLf,         // a LF that ends no line (the editor keeps it inside the line)
  EmptyLineAtEnd,  // an empty line after the last item, read as one more item without a type
  Incomplete,      // the file ends inside an item: Number is the lines it has (1 or 2)
  EmptyType,       // the type line is empty
  LeadingBlank,    // the type line (Text) begins with a blank
  UnknownType,     // the keyword (Text) is none of the twelve
  EmptyRange,      // an Int range (Text, the type line) that reads as Min > Max
  TooLong,         // line Which (0 name, 1 help, 2 type) has Number characters, more than Cap
  ItemCount,       // the file holds Number items, not RequiredItems
  EndMark,         // an end-of-file mark (character 26) with more after it ended a file that
                   // holds too few items or ends inside one: the editor reads nothing after it
};

// One problem of the file.
struct DefsFinding {
  DefsProblem Problem;
  bool IsError;      // the editor refuses the file; else a warning
  int32_t Line;      // 1-based line, 0 when it concerns the whole file
  int32_t Column;    // 1-based column where one applies, else 0
  int32_t Item;      // the item concerned, 0 when none
  int64_t Number;    // as the problem says
  int16_t Min, Max;  // EmptyRange: the bounds as read
  uint8_t Which;     // TooLong: which of the item's lines
  size_t Cap;        // TooLong: the capacity of that line
  std::string Text;  // as the problem says, code page 437
};

// Where the editor's start-up stops on this file.
enum class DefsStop : uint8_t {
  None,         // it goes on: 80 items, every type known
  NotFound,     // the file does not exist
  CannotOpen,   // it exists but cannot be opened (Errno), a directory included
  NotRegular,   // not a regular file
  TooLarge,     // over the limit, at the open or while read
  InvalidType,  // item Count names no type (TypeLine)
  ItemCount,    // the file holds Count items, not RequiredItems
};

struct DefsEditorEnd {
  DefsStop Stop;         // the first condition the editor stops at
  bool Reading;          // it got past the open checks: "Reading Item" shows
  int32_t Count;         // its item count at that moment (the progress line's number)
  int Errno;             // CannotOpen: the system's cause
  std::string TypeLine;  // InvalidType: the type line as read (code page 437)
};

// The characters the items keep at most: every line cut to its capacity, MaxItems items.
constexpr size_t DefsTextCapacity = MaxItems * (NameCapacity + HelpCapacity + TypeLineCapacity);

// VLM-STR.DAT as read: the items and the problems. It moves but is not copied: the items'
// texts point into its Text.
struct DefsFile {
  bool Opened;                        // the file could be read to its end
  bool LfOnly;                        // its lines end with LF alone (then read as if they ended CR LF)
  std::unique_ptr<char[]> Text;       // the items' texts one after the other, in one allocation
  std::vector<DefItem> Items;         // in file order; items past MaxItems are counted, not kept
  int Count;                          // the number of items the file holds
  std::vector<DefsFinding> Findings;  // in file order, what concerns the whole file last: the
                                      // first KeepFindings errors and warnings (none with OnFinding)
  int64_t Errors, Warnings;           // every finding counted, kept or not
  DefsEditorEnd Editor;               // where the editor stops
};

struct DefsReadOptions {
  // Stops where the editor stops, with the items read up to there; no findings are made.
  bool EditorOnly = false;
  // How many errors, and how many warnings, Findings keeps.
  size_t KeepFindings = 20;
  // When set, gets every finding in file order as it is made; none is kept then.
  std::function<void(const DefsFinding&)> OnFinding;
};

DefsFile ReadDefinitions(const std::string& path, const DefsReadOptions& options = {});

// The editor's texts of its stop. "Record N: " and the message cut to 80 characters.
std::string RecordLine(int32_t count, std::string_view message);
// The message of a type line that names no type.
std::string InvalidTypeMessage(std::string_view typeLine);
// The three lines of a count other than RequiredItems ("Error in number of items ...").
std::vector<std::string> ItemCountLines(int32_t count);
// The lines the editor writes when it stops: a Record line (and for CannotOpen the
// system's cause below it), or the count's lines. None for DefsStop::None.
std::vector<std::string> DefsStopLines(const DefsEditorEnd& end);
