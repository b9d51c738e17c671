// The prompts as a gettext PO file: the writer of the export and the reader of the import.
//
// Strings are UTF-8 between double quotes. Every code page 437 byte is written as its
// glyph (0xF9 and 0xFF too: PO has no look-alike rule), except these escapes:
//   \" and \\ for the quote and the backslash, \n \r \t for line feed, carriage
//   return and tab; every other control byte (1-31, 127) is written raw. Those five are
//   the escapes that every PO reader reads alike; an octal or hexadecimal escape is read
//   as characters of its own by many.
// A NUL byte cannot be in a PO string, nor EOT (byte 4: gettext's tools keep msgctxt and
// msgid apart with it and refuse it in a string); the writer refuses both.
//
// The reader takes what gettext's own tools write back and what files written before
// hold: strings split over several lines (wrapped anywhere), every C escape (\a \b \f \n
// \r \t \v, octal of 1-3 digits, hex), raw control bytes inside quotes, CR LF line ends
// (or CR alone in a file without a LF), a byte order mark. Comments ("#"), obsolete
// entries ("#~") and previous strings ("#|") are ignored; fuzzy entries are left out with
// a warning, as msgfmt leaves them out; the header (the entry with an empty msgid and no
// msgctxt) gives its fields. It never writes anything itself: each problem is a finding
// with its line and column.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where something is in the file: 1-based line and column (characters of the line).
struct PoPlace {
  int Line;
  int Column;
};

// Where a run of a string's characters begins: the character at Index (a byte offset in
// the string) stands at At, and those after it Step columns each (an escape takes more
// than one), up to the next mark.
struct PoMark {
  uint32_t Index;
  PoPlace At;
  uint16_t Step = 1;
};

// One problem found in a PO file.
struct PoFinding {
  bool IsError;         // an error; else a warning
  PoPlace At;           // where it is
  std::string Message;  // what is wrong, UTF-8
};

// One entry of a PO file, its strings in code page 437.
struct PoMessage {
  bool HasContext;       // it has a msgctxt
  std::string Context;   // msgctxt
  std::string Id;        // msgid
  std::string Str;       // msgstr; empty means untranslated
  PoPlace Start;         // its first keyword
  PoPlace StrAt;         // the msgstr keyword
  std::vector<PoMark> StrMarks;    // where the bytes of Str were written (see StrPlace)
  bool ContextSound = true;        // msgctxt read without a fault (else its text is what could be read)
  bool IdSound = true;             // msgid likewise
  bool StrSound = true;            // msgstr likewise
  // Where byte i of Str was written (its character, or the escape that gave it).
  PoPlace StrPlace(size_t i) const;
};

// The header's fields as the writer writes them (UTF-8).
struct PoHeader {
  std::string Language;  // "Language:", left out when empty
  std::string Source;    // "X-Vlmstr-Source:": what the msgids are (PoDefaultsSource or PoFileSource)
  std::string Created = "";  // a template's "POT-Creation-Date:" ("2027-01-05 04:52+0000"), left out when empty
};

// The source named in the header when the msgids are the built-in defaults.
inline constexpr const char* PoDefaultsSource = "built-in defaults";
// The source named in the header when the msgids come from another STRINGS.DAT: "file "
// and its path, control bytes and bytes that are not UTF-8 written as "?".
std::string PoFileSource(std::string_view path);
// True for a language code as PO headers give it: "de", "pt_BR", "sr@latin" (letters,
// digits, "_", "-", "@", ".", at most 32 of them).
bool PoLanguageValid(std::string_view language);

// A PO file read.
struct PoFile {
  bool HasHeader;                   // it has a header entry
  PoPlace HeaderAt;                 // where the header entry begins
  PoHeader Header;                  // its Language and X-Vlmstr-Source fields
  std::string Charset;              // the charset of its Content-Type, as written
  std::vector<std::pair<std::string, std::string>> Fields;  // every "Name: value" line of the header, in order
  std::vector<PoMessage> Messages;  // every other entry read whole, in file order (no fuzzy ones)
  std::vector<PoMessage> Fuzzy;     // the fuzzy entries read whole, left out of Messages
  std::vector<PoMessage> Broken;    // entries with a fault in a string (an error already), left out of Messages
  int64_t MoreErrors = 0;           // errors past the first thousand, counted and not kept
  int64_t MoreWarnings = 0;         // warnings likewise
  std::vector<PoFinding> Findings;  // errors and warnings, in line order
};

// Reads a PO file. An entry with an error is not among the messages.
PoFile ReadPo(std::string_view text);
// True when any finding is an error.
bool PoHasErrors(const PoFile& po);
// "PATH:LINE:COLUMN: message", "warning: " before the message of a warning.
std::string PoFindingLine(std::string_view path, const PoFinding& finding);

// Whether a file's text is PO rather than the text format: its first line that is neither
// empty nor a comment begins with a PO keyword (msgid, msgctxt).
bool LooksLikePo(std::string_view text);

// The writer. The quoted form of a code page 437 text ("..." with the escapes above); the
// text holds no NUL or EOT.
std::string PoQuoted(std::string_view cp437);
// The header entry, with the comment that opens the file. A template's (templateOnly)
// holds the fields xgettext writes, as placeholders (PO-Revision-Date, Last-Translator,
// Language-Team, an empty Language).
std::string PoHeaderText(const PoHeader& header, bool templateOnly = false);
// The comments the writer puts before an entry (code page 437 where text).
struct PoComments {
  std::string Name;       // the item's number and name ("item 1: Press Enter"), a "#." line when not empty
  std::string Help;       // its help line, a "#." line when not empty
  std::string Reference;  // "#:" line when not empty
  std::string Flags;      // "#," line when not empty (UTF-8)
};
// One entry: its comments (text as glyphs only, each one line), msgctxt when the message
// has one, msgid and msgstr; an empty line before it. False when a string holds NUL or
// EOT; nothing is appended then.
bool AppendPoEntry(std::string& out, const PoMessage& message, const PoComments& comments);

// One prompt as the PO export writes it.
struct PoItem {
  int Item;            // 1 to 80
  std::string Name;    // its name from VLM-STR.DAT, code page 437
  std::string Help;    // its help line, code page 437
  int DefsLine;        // the line of its name in VLM-STR.DAT (the reference), 0 for none
  std::string Source;  // the msgid: the built-in default or the other file's prompt
  std::string Prompt;  // the board's prompt
};

// The msgctxt of an item: its number alone. The name goes in a comment, so that renaming
// an item in VLM-STR.DAT does not change the entry's key (msgmerge would mark it fuzzy).
std::string PoContextOf(int item);
// Reads a msgctxt: the number (1 to 999), and the name after a blank as files written
// before held it ("7 Upload"; empty for the number alone); false when it does not begin
// with a number followed by a blank or the end.
bool ParsePoContext(std::string_view context, int& item, std::string& name);
// The flags of an entry whose msgid is source, for translation platforms: "max-length:80"
// (what a slot holds) and the codes a translation must keep, as
// placeholders:"|~1":"|**" (none when it has none). gettext's tools drop them.
std::string PoPlatformFlags(std::string_view source);

// The whole PO file of the items, in their order. msgstr is empty where the prompt equals
// its source, and everywhere with templateOnly (a POT). False, with error naming the item,
// when a text it must write holds NUL or EOT, or when a board's prompt is empty and its
// source is not (an empty msgstr would read back as the source); out is then unchanged.
bool WritePo(const PoHeader& header, const std::vector<PoItem>& items, bool templateOnly, std::string& out,
             std::string& error);
