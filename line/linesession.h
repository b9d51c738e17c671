// Inside the line mode: the session's state record, its opening, and how it writes: a
// board's text as a line shows it, and the lines said.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "data/merge.h"
#include "data/strings_file.h"

struct LineModeState {
  StringsRecord Saved;      // the prompts as they are on disk: as loaded, then as last saved
  std::string Pending;      // bytes read and not yet taken as a line
  bool InputEnded;          // read(2) gave the end of the input (or an error)
  bool Dropping;            // the bytes of a line longer than LineCap are being passed over
  bool TooLong;             // the line NextLine gave was longer than LineCap, and dropped
  bool AnyFailed;           // a command failed
  bool Quit;                // the session ends after this command
  bool Utf8;                // glyphs as UTF-8; otherwise bytes above 127 as \xHH
  bool ToldOfNoBackup;      // a save met a STRINGS.BAK that could not be written
  std::string LastSearch;   // the text of the last find, for a find without one
  int16_t LastFound;        // the item the last find stopped at
  std::vector<SlotConflict> Conflicts;  // the conflicts a merge left after the record, as opened
  std::vector<bool> Taken;  // for each of them, whether resolve has taken a side
};
extern LineModeState LineSession;

// Opens the session in the current directory as the editor opens its own: the definitions
// read and bound, the lock taken, STRINGS.DAT read (a missing one is the defaults until the
// first save). ExitOk, or the code of the refusal, said on standard error; missing tells
// whether there was no file.
int OpenLineSession(bool& missing);

// A text of the board as a line shows it: the text format, every code page 437 glyph as
// UTF-8, or under a locale without UTF-8 as \xHH, so that set takes back what show shows.
std::string Shown(std::string_view cp437);
// The same in quotes.
std::string Quoted(std::string_view cp437);
// One item as list writes it: number, name, the prompt with its codes as typed.
std::string ItemLine(int16_t n);
// The changes not saved yet.
int UnsavedCount();

// One line of an answer.
void Say(std::string_view line);
// One line of an answer that failed; false.
bool Fail(std::string_view line);
