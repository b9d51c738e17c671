// The checks of typed values, as the editor makes them of a line.
#include "data/typedvalue.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>

#include "base/ascii.h"
#include "data/numbers.h"
#include "data/slotvalues.h"
#include "data/undo.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return AsciiUpper(c); }
// 1-based position of the first c in s; 0 when there is none.
size_t PositionOf(std::string_view s, char c) {
  size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string UpperText(std::string_view s) { return AsciiUpper(s); }

TypedValue Refused(std::string message) {
  TypedValue v;
  v.Message = std::move(message);
  return v;
}

TypedValue Stored(std::string text) {
  TypedValue v;
  v.Store = true;
  v.Text = std::move(text);
  return v;
}

}  // namespace

// The both-open case is tested first, since an item without either bound would otherwise be
// answered as having just a maximum.
std::string IntRangeText(const ItemDef& item) {
  if (item.Min == IntNoLowerBound && item.Max == IntNoUpperBound) return "No range limitation.";
  if (item.Min == IntNoLowerBound) return "Maximum value: " + IntToText(item.Max);
  if (item.Max == IntNoUpperBound) return "Minimum value: " + IntToText(item.Min);
  return "Valid values range from " + IntToText(item.Min) + " to " + IntToText(item.Max);
}

// Two stages, so that the refusal fits the mistake: text that is no acceptable number gets
// InvalidNumberMessage, and only then is the item's own range tested. With Min 1 and Max 10, "12"
// passes the first stage and gets RangeErrorMessage. What is stored is the number written out
// again, not the characters typed.
TypedValue CheckIntInput(const ItemDef& item, std::string_view input) {
  NumberRead num = ReadNumber(input);
  // Fits32 and the two limits must hold before the cast to int32_t below.
  bool valid = num.HasDigits && num.Whole && num.Fits32 && num.Value >= IntNoLowerBound && num.Value <= IntNoUpperBound;
  if (!valid) return Refused(InvalidNumberMessage);
  if (num.Value < item.Min || num.Value > item.Max) return Refused(RangeErrorMessage);
  return Stored(NumberSlotText(static_cast<int32_t>(num.Value)));
}

bool TimeInputValid(std::string_view input) {
  const size_t len = input.size();
  if (len != 7 && len != 8) return false;
  // PositionOf counts from 1 and finds the first match. In "9:30 AM" (length 7) the colon is at 2
  // and the blank at 5; in "11:05 PM" (length 8) they are at 3 and 6. An earlier blank fails too,
  // so " 9:30 AM" is refused.
  if (PositionOf(input, ':') != len - 5 || PositionOf(input, ' ') != len - 2) return false;
  const size_t colon = len - 6;  // 0-based index of the ':'
  // A one-digit hour is read as if it had a leading 0, so one hour test serves both lengths.
  const char hourTens = len == 7 ? '0' : input[0];
  const char hourUnits = input[colon - 1];
  const char minuteTens = input[colon + 1];
  const char minuteUnits = input[colon + 2];
  const char first = Upper(input[len - 2]);
  const char second = Upper(input[len - 1]);
  // The units digit is limited to 2 only after a tens digit of 1: "12" passes, "13" does not, and
  // "09" does.
  return (hourTens == '0' || hourTens == '1') && IsDigit(hourUnits) && !(hourTens == '1' && hourUnits > '2') &&
         minuteTens >= '0' && minuteTens <= '5' && IsDigit(minuteUnits) && (first == 'A' || first == 'P') &&
         second == 'M';
}

std::string PathInputText(std::string_view input, std::string_view stored) {
  // One backslash at most is dropped, from the stored path as well as from a typed one; a lone "\"
  // becomes the empty path.
  std::string_view given = input.empty() ? stored : input;
  if (!given.empty() && given.back() == '\\') given.remove_suffix(1);
  return std::string(given);
}

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return true;
  struct stat st;
  // stat follows symbolic links, so a link to a directory counts. Whatever makes stat fail, a
  // directory that may not be searched included, reads as no directory.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

size_t EditorLineLength(ItemType type) {
  switch (type) {
    case ItemType::Int:
    case ItemType::Word: return 6;
    case ItemType::sstr:
    case ItemType::Time: return 15;
    case ItemType::mstr: return 35;
    case ItemType::Char: return 1;
    case ItemType::lstr:
    case ItemType::Path: return 49;  // 80, clamped so that the line ends by column 79
    default: return 0;
  }
}

namespace {

// The refusal in both wordings.
TypedValue Refused(std::string message, std::string said) {
  TypedValue v = Refused(std::move(message));
  v.Said = std::move(said);
  return v;
}

// What an Int item takes, in numbers.
std::string IntTaken(const ItemDef& item, const std::string& label) {
  // CheckIntInput applies the item's range and the general limits, so the range named here is
  // where the two overlap.
  const int lo = std::max<int>(item.Min, IntNoLowerBound), hi = std::min<int>(item.Max, IntNoUpperBound);
  if (lo > hi)
    return label + " takes no number: its range in VLM-STR.DAT, " + IntToText(item.Min) + " to " + IntToText(item.Max) +
           ", holds none";
  return label + " takes a whole number from " + IntToText(lo) + " to " + IntToText(hi);
}

}  // namespace

namespace {

// CheckWholeValue without the note of a text longer than the editor's line.
TypedValue CheckByType(int16_t n, std::string_view text) {
  // n indexes the table unchecked; the caller must pass a valid item number.
  const ItemDef& item = ItemTable[n];
  const std::string label = "item " + std::to_string(n);
  if (text.size() > 80)
    return Refused("a prompt of " + std::to_string(text.size()) + " characters; a prompt holds at most 80",
                   label + ": a prompt of " + std::to_string(text.size()) + " characters; a prompt holds at most 80");
  // This comes before the type rules, so giving back the present text is accepted even for the
  // types that refuse every change, or when the text would not pass its own type's check.
  if (text == item.Target->View()) return TypedValue{};
  switch (item.Type) {
    case ItemType::Int: {
      TypedValue v = CheckIntInput(item, text);
      // CheckIntInput fills in only Message; one sentence with the accepted range serves both of
      // its refusals.
      if (!v.Ok()) v.Said = IntTaken(item, label);
      return v;
    }
    case ItemType::Boo: {
      const std::string word = UpperText(text);
      if (word == "YES" || word == "Y") return Stored(YesNoSlotText(1));
      if (word == "NO" || word == "N") return Stored(YesNoSlotText(0));
      return Refused("Yes or No*  ", label + " takes yes or no");
    }
    case ItemType::Char:
      if (text.size() != 1) return Refused("One character*  ", label + " takes one character");
      return Stored(std::string(text));
    case ItemType::Time:
      // "N" stands for no time and is stored as empty text. A valid time is stored as typed, so
      // "9:30 am" keeps its small letters.
      if (text.empty() || text == "N" || text == "n") return Stored("");
      if (!TimeInputValid(text))
        return Refused("Invalid time*  A time is written as 9:30 AM or 11:05 PM.",
                       label + " takes a time such as 9:30 AM or 11:05 PM, or nothing");
      return Stored(std::string(text));
    case ItemType::Attrib: {
      NumberRead num = ReadNumber(text);
      if (!num.HasDigits || !num.Whole || num.Value < 0 || num.Value > 15)
        return Refused("Invalid colour*  A colour is a number from 0 to 15.",
                       label + " takes a colour, a whole number from 0 to 15");
      return Stored(NumberSlotText(static_cast<int32_t>(num.Value)));
    }
    case ItemType::Path: {
      // With "" as the stored path, an empty value clears the item instead of keeping the old
      // path.
      TypedValue v = Stored(PathInputText(text, ""));
      if (!DirectoryExists(v.Text)) {
        v.Note = NoSuchPathMessage;
        v.SaidNote = "no such directory yet; stored all the same";
      }
      return v;
    }
    case ItemType::Baud:
    case ItemType::Usertime:
    case ItemType::Word:
      return Refused("Kept as it is*  The editor does not change this item.",
                     label + " is kept as it is: the editor does not change a " +
                         TypeKeywords[static_cast<int>(item.Type)] + " item");
    default:
      return Stored(std::string(text));
  }
}

}  // namespace

TypedValue CheckWholeValue(int16_t n, std::string_view text) {
  TypedValue v = CheckByType(n, text);
  // The slot holds 80, and the editor keeps a longer text that is already there; a text
  // longer than the editor's line and than the one it replaces is stored, and said.
  const ItemDef& item = ItemTable[n];
  const size_t line = EditorLineLength(item.Type);
  // The length compared is that of the text to be stored. For an sstr item (line of 15), 20
  // characters over a stored 12 bring the warning; over a stored 25 they do not.
  if (v.Store && line > 0 && v.Text.size() > line && v.Text.size() > item.Target->View().size()) {
    // A long path to a missing directory already has a note, so the warning goes on a second line.
    if (!v.SaidNote.empty()) v.SaidNote += '\n';
    v.SaidNote += "warning: " + std::to_string(v.Text.size()) + " characters stored; the editor's line for " +
                  (item.Type == ItemType::Int ? "an " : "a ") + TypeKeywords[static_cast<int>(item.Type)] +
                  " item takes " + std::to_string(line) + " (the slot holds 80)";
  }
  return v;
}

void StoreItemText(int16_t n, std::string_view text) {
  PromptSlot& slot = *ItemTable[n].Target;
  // A copy, not a reference: Assign changes the slot in place, and RecordSlotChange compares this
  // copy with what the slot holds afterwards, so it must be called last.
  const PromptSlot before = slot;
  slot.Assign(text);
  RecordSlotChange(n, before);
}
