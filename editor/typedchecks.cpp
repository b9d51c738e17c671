// The checks of Int, Time and Path items and the colour picker of Attrib items.
#include "editor/typedchecks.h"

#include <sys/stat.h>
#include <sys/types.h>

#include "screen/console.h"

#include "data/numbers.h"
#include "editor/colours.h"
#include "editor/editeditem.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "editor/slotvalues.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/windows.h"

TypedCheckState TypedChecks{};

namespace {
constexpr int16_t NoLowerLimit = IntNoLowerBound;
constexpr int16_t NoUpperLimit = IntNoUpperBound;

void StartMessageRow() {
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// 1-based position of the first c in s; 0 when there is none.
size_t PositionOf(std::string_view s, char c) {
  size_t p = s.find(c);
  return p == std::string_view::npos ? 0 : p + 1;
}
}  // namespace

void MessageAndWait(std::string_view message) {
  StartMessageRow();
  SetAttr(AttrDarkGrey);
  Con << message;
  SetAttr(AttrWhite);
  Con << "Press any key...";
  WinClearEol();
  ReadKeyCode();
  SelectWindow(Editor.MainWindow);
}

void ShowIntRange() {
  const ItemDef& item = EditedItem();
  SelectWindow(Editor.StatusWindow);
  SetAttr(AttrDarkGrey);
  WinGotoXY(1, 2);
  WinClearEol();
  if (item.Min == NoLowerLimit && item.Max == NoUpperLimit)
    Con << "No range limitation.";
  else if (item.Min == NoLowerLimit)
    Con << "Maximum value: " << IntToText(item.Max);
  else if (item.Max == NoUpperLimit)
    Con << "Minimum value: " << IntToText(item.Min);
  else
    Con << "Valid values range from " << IntToText(item.Min) << " to " << IntToText(item.Max);
  SetAttr(AttrWhite);
  SelectWindow(Editor.MainWindow);
}

void StoreInt(std::string_view input) {
  const ItemDef& item = EditedItem();
  NumberRead num = ReadNumber(input);
  bool valid = num.HasDigits && num.Whole && num.Fits32 && num.Value >= NoLowerLimit && num.Value <= NoUpperLimit;
  if (!valid) {
    MessageAndWait("Invalid number*  A number must be from -32767 to 32767.");
    return;
  }
  if (num.Value < item.Min || num.Value > item.Max) {
    MessageAndWait("Range error*  Must be within the above limits*  ");
    return;
  }
  StoreEditedValue(NumberSlotText(static_cast<int32_t>(num.Value)));
  SelectWindow(Editor.MainWindow);
}

void StoreTime(std::string_view input) {
  const size_t len = input.size();
  if (len == 1) {
    if (input == "N" || input == "n") StoreText(input);
    return;
  }
  if (len != 7 && len != 8) return;
  if (PositionOf(input, ':') != len - 5 || PositionOf(input, ' ') != len - 2) return;
  const size_t colon = len - 6;  // 0-based index of the ':'
  const char hourTens = len == 7 ? '0' : input[0];
  const char hourUnits = input[colon - 1];
  const char minuteTens = input[colon + 1];
  const char minuteUnits = input[colon + 2];
  const char first = Upper(input[len - 2]);
  const char second = Upper(input[len - 1]);
  bool valid = (hourTens == '0' || hourTens == '1') && IsDigit(hourUnits) && !(hourTens == '1' && hourUnits > '2') &&
               minuteTens >= '0' && minuteTens <= '5' && IsDigit(minuteUnits) && (first == 'A' || first == 'P') &&
               second == 'M';
  if (valid) StoreText(input);
}

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void CheckPath(std::string_view input) {
  // An empty line checks the stored path; a trailing backslash is dropped.
  std::string_view given = input.empty() ? EditedValue().View() : input;
  if (!given.empty() && given.back() == '\\') given.remove_suffix(1);
  StoreText(std::string(given));
  const std::string path = EditedValue().Str();
  if (DirectoryExists(path)) return;

  StartMessageRow();
  SetAttr(AttrDarkGrey);
  Con << "Path doesn't exist*  ";
  SetAttr(AttrWhite);
  Con << "Create it now? ";
  WinClearEol();
  std::string answer = ReadConsoleLine(80);
  SelectWindow(Editor.MainWindow);
  if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) return;
  // One level only, and no shell: the parent directory must exist.
  if (::mkdir(path.c_str(), 0777) != 0) MessageAndWait("Error creating directory*  ");
}

uint16_t ColourPicker() {
  OpenWindow(TypedChecks.PickerWindow, 18, 9, 50, 14, AttrWhite, AttrWhite);
  WinGotoXY(5, 1);
  SetAttr(AttrWhite);
  Con << "  Color Selection";
  WinGotoXY(10, 3);
  for (uint8_t c = 0; c < 16; ++c) {
    SetAttr(c);
    Con << '\xDB';
  }
  uint8_t c = 0;
  KeyCode k;
  do {
    WinGotoXY(static_cast<uint8_t>(10 + c), 2);
    SetAttr(AttrWhite);
    Con << '\x1F';
    WinGotoXY(2, 3);
    if (c != 0) {
      SetAttr(c);
      Con << ColourNames[c];
    } else {
      SetAttr(AttrBlackOnGrey);
      Con << "Black";
      SetAttr(AttrBlack);
      Con << "   ";
    }
    k = ReadKeyCode();
    if (k == KeyRight || k == KeyNoChar2 || k == KeyLeft || k == KeyNoChar1) {
      // The blank goes out in the attribute now current, so it shows black.
      WinGotoXY(static_cast<uint8_t>(10 + c), 2);
      Con << ' ';
      c = (k == KeyRight || k == KeyNoChar2) ? static_cast<uint8_t>((c + 1) % 16) : static_cast<uint8_t>((c + 15) % 16);
    }
  } while (k != KeyEnter && k != KeyEsc);
  TypedChecks.PickerAccepted = k == KeyEnter;
  uint16_t result = TypedChecks.PickerAccepted ? c : static_cast<uint16_t>(SlotNumber(EditedValue()));
  CloseWindow();
  SelectWindow(Editor.MainWindow);
  return result;
}
