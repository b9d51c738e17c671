// The checks of typed values, as the editor makes them of a line.
#include "data/typedvalue.h"

#include <sys/stat.h>
#include <sys/types.h>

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

std::string IntRangeText(const ItemDef& item) {
  if (item.Min == IntNoLowerBound && item.Max == IntNoUpperBound) return "No range limitation.";
  if (item.Min == IntNoLowerBound) return "Maximum value: " + IntToText(item.Max);
  if (item.Max == IntNoUpperBound) return "Minimum value: " + IntToText(item.Min);
  return "Valid values range from " + IntToText(item.Min) + " to " + IntToText(item.Max);
}

TypedValue CheckIntInput(const ItemDef& item, std::string_view input) {
  NumberRead num = ReadNumber(input);
  bool valid = num.HasDigits && num.Whole && num.Fits32 && num.Value >= IntNoLowerBound && num.Value <= IntNoUpperBound;
  if (!valid) return Refused(InvalidNumberMessage);
  if (num.Value < item.Min || num.Value > item.Max) return Refused(RangeErrorMessage);
  return Stored(NumberSlotText(static_cast<int32_t>(num.Value)));
}

bool TimeInputValid(std::string_view input) {
  const size_t len = input.size();
  if (len != 7 && len != 8) return false;
  if (PositionOf(input, ':') != len - 5 || PositionOf(input, ' ') != len - 2) return false;
  const size_t colon = len - 6;  // 0-based index of the ':'
  const char hourTens = len == 7 ? '0' : input[0];
  const char hourUnits = input[colon - 1];
  const char minuteTens = input[colon + 1];
  const char minuteUnits = input[colon + 2];
  const char first = Upper(input[len - 2]);
  const char second = Upper(input[len - 1]);
  return (hourTens == '0' || hourTens == '1') && IsDigit(hourUnits) && !(hourTens == '1' && hourUnits > '2') &&
         minuteTens >= '0' && minuteTens <= '5' && IsDigit(minuteUnits) && (first == 'A' || first == 'P') &&
         second == 'M';
}

std::string PathInputText(std::string_view input, std::string_view stored) {
  std::string_view given = input.empty() ? stored : input;
  if (!given.empty() && given.back() == '\\') given.remove_suffix(1);
  return std::string(given);
}

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TypedValue CheckWholeValue(int16_t n, std::string_view text) {
  const ItemDef& item = ItemTable[n];
  if (text.size() > 80)
    return Refused("a prompt of " + std::to_string(text.size()) + " characters; a prompt holds at most 80");
  if (text == item.Target->View()) return TypedValue{};
  switch (item.Type) {
    case ItemType::Int:
      return CheckIntInput(item, text);
    case ItemType::Boo: {
      const std::string word = UpperText(text);
      if (word == "YES" || word == "Y") return Stored(YesNoSlotText(1));
      if (word == "NO" || word == "N") return Stored(YesNoSlotText(0));
      return Refused("Yes or No*  ");
    }
    case ItemType::Char:
      if (text.size() != 1) return Refused("One character*  ");
      return Stored(std::string(text));
    case ItemType::Time:
      if (text.empty() || text == "N" || text == "n") return Stored("");
      if (!TimeInputValid(text)) return Refused("Invalid time*  A time is written as 9:30 AM or 11:05 PM.");
      return Stored(std::string(text));
    case ItemType::Attrib: {
      NumberRead num = ReadNumber(text);
      if (!num.HasDigits || !num.Whole || num.Value < 0 || num.Value > 15)
        return Refused("Invalid colour*  A colour is a number from 0 to 15.");
      return Stored(NumberSlotText(static_cast<int32_t>(num.Value)));
    }
    case ItemType::Path: {
      TypedValue v = Stored(PathInputText(text, ""));
      if (!DirectoryExists(v.Text)) v.Note = NoSuchPathMessage;
      return v;
    }
    case ItemType::Baud:
    case ItemType::Usertime:
    case ItemType::Word:
      return Refused("Kept as it is*  The editor does not change this item.");
    default:
      return Stored(std::string(text));
  }
}

void StoreItemText(int16_t n, std::string_view text) {
  PromptSlot& slot = *ItemTable[n].Target;
  const PromptSlot before = slot;
  slot.Assign(text);
  RecordSlotChange(n, before);
}
