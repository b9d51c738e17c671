// Storing a value by its item's type, headless: the checks the editor makes of a typed
// line, answered as data (what to store, or the refusal in the editor's own words), for
// the editor, the set command and the line mode alike. Nothing here draws or waits.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/itemdefs.h"

// What a check of an input came to.
struct TypedValue {
  bool Store = false;   // Text is to be stored
  std::string Text;     // the slot's new text, code page 437
  std::string Message;  // the refusal in the editor's words ("Invalid number*  ..."); empty when none
  std::string Note;     // said after a store that went through ("Path doesn't exist*  "); empty when none
  std::string Said;     // the refusal worded for a shell and a screen reader ("item 12 takes a whole
                        // number from 1 to 10"): no "*", no doubled blanks; empty when none
  std::string SaidNote; // the notes worded so, one a line: a missing directory, a text longer
                        // than the editor's line; empty when none
  bool Ok() const { return Message.empty(); }
};

// The editor's refusals of an Int line.
inline constexpr const char* InvalidNumberMessage = "Invalid number*  A number must be from -32767 to 32767.";
inline constexpr const char* RangeErrorMessage = "Range error*  Must be within the above limits*  ";
// What the editor says of a path that names no directory (then it offers to create it).
inline constexpr const char* NoSuchPathMessage = "Path doesn't exist*  ";

// The range line of an Int item as the editor shows it ("Valid values range from 1 to 9").
std::string IntRangeText(const ItemDef& item);
// An Int line: its number as stored, or the editor's refusal.
TypedValue CheckIntInput(const ItemDef& item, std::string_view input);
// Whether a Time line parses: "H:MM AM" or "HH:MM PM", hours 00 to 12, case ignored.
bool TimeInputValid(std::string_view input);
// The path a Path line stores: the stored one for an empty line, a trailing backslash dropped.
std::string PathInputText(std::string_view input, std::string_view stored);
// True when path names an existing directory (the empty path counts as one).
bool DirectoryExists(const std::string& path);

// How many characters the editor's line takes for an item of the type (Int 6, sstr 15, mstr
// 35, lstr 49 and so on, as the value column leaves room); 0 for a type that reads no line.
size_t EditorLineLength(ItemType type);

// A whole value given for item n (the set command, the line mode): checked by the item's
// type as the editor checks a line, and at most the slot's 80 characters. Int values are
// stored as their number, Boo as "Yes" or "No" (yes/no, y/n, any case), Attrib a colour
// 0 to 15, Char one character, Time a time or empty, Path with a trailing backslash
// dropped (a missing directory is a Note). Baud, Usertime and Word keep their value, as
// in the editor. A value equal to the stored text is no change (Store false, Ok). A refusal
// comes in both wordings: the editor's (Message) and a shell's (Said). A text longer than
// the editor's line for the type and than the text it replaces is stored with a warning
// in SaidNote that names the limit.
TypedValue CheckWholeValue(int16_t n, std::string_view text);

// Item n's slot takes text (cut to 80; the bytes behind the new length stay), and the
// change is recorded for undo: every change of a slot passes here. Storing what is
// already there records nothing.
void StoreItemText(int16_t n, std::string_view text);
