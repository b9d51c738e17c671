// Editing one item in place: a line read at the value column for most types,
// checked and stored by type into the item's prompt slot.
#include "editor/itemedit.h"

#include <string>

#include "screen/console.h"

#include "data/itemdefs.h"
#include "editor/colours.h"
#include "editor/editeditem.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "data/slotvalues.h"
#include "editor/typedchecks.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/windows.h"
#include "screen/winout.h"

namespace {
constexpr size_t InputCapacity = 80;
// The longest line that still ends by column 79 when it starts at the value column.
constexpr int16_t ClampedLimit = 49;

// The per-type limit of the line read, clamped so the line ends by column 79.
int16_t LineLimitFor(ItemType type) {
  int16_t limit = 80;
  switch (type) {
    case ItemType::Int:
    case ItemType::Word:
      limit = 6;
      break;
    case ItemType::sstr:
    case ItemType::Time:
      limit = 15;
      break;
    case ItemType::mstr:
      limit = 35;
      break;
    case ItemType::Char:
      limit = 1;
      break;
    default:
      break;
  }
  if (limit + ValueColumn > 79) limit = ClampedLimit;
  return limit;
}

// The message row while a Word item's line is read.
void ShowBaudRates() {
  SelectWindow(Editor.StatusWindow);
  SetAttr(AttrDarkGrey);
  WinGotoXY(1, 2);
  WinClearEol();
  Con << "Baud Rates Supported between 300-38400";
  SetAttr(AttrWhite);
  SelectWindow(Editor.MainWindow);
}

// Item n's line, read at the value column of row r after the old preview is erased.
std::string ReadItemLine(int16_t n, ItemType type, bool preset, uint8_t r) {
  if (type == ItemType::Int) ShowIntRange();
  if (type == ItemType::Word) ShowBaudRates();
  LineMaxLength = LineLimitFor(type);
  SelectWindow(Editor.MainWindow);
  WinGotoXY(ValueColumn, r);
  WinClearEol();
  if (preset) SetPresetLine(ItemValueText(n));
  return ReadConsoleLine(InputCapacity);
}

// The types typed on a line: the line checked and stored by type. An empty line stores
// nothing; a Path is checked whatever the line. A Word line is read and dropped.
void EditOnLine(int16_t n, ItemType type, bool preset, uint8_t r) {
  const std::string input = ReadItemLine(n, type, preset, r);
  if (type == ItemType::Path) {
    CheckPath(input);
    return;
  }
  if (input.empty()) return;
  switch (type) {
    case ItemType::Int:
      StoreInt(input);
      break;
    case ItemType::sstr:
    case ItemType::mstr:
    case ItemType::lstr:
      StoreText(input);
      break;
    case ItemType::Char:
      StoreChar(input);
      break;
    case ItemType::Time:
      StoreTime(input);
      break;
    default:
      break;
  }
}

// An Attrib item: the colour chosen in the picker, when it ended with Enter.
void PickColour() {
  const uint16_t c = ColourPicker();
  if (TypedChecks.PickerAccepted) StoreEditedValue(NumberSlotText(c));
}

// Baud and Usertime items keep their value; the printable key that began the edit is used up.
void KeepValue(bool preset) {
  if (preset && PollKeyCode() != NoKey) ReadKeyCode();
}

// After any edit: item n's preview again, and the help line and message row blank.
void FinishEdit(int16_t n) {
  // The typed line stays on the row after the read; a shorter value drawn over it
  // would leave its tail standing, so the value column is blanked first.
  RedrawItemValue(n);
  SetAttr(AttrDarkGrey);

  // The cursor stands below the status window's one inner row: each line end
  // scrolls that row blank, so the help line and the message row both end up empty.
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
  WinClearEol();
  for (int i = 0; i < 2; ++i) {
    Con << LineEnd;
    WinClearEol();
  }
  SelectWindow(Editor.MainWindow);
}

}  // namespace

void EditItem(int16_t f, bool preset) {
  int n = PageView.FirstItem + f - 1;
  if (n < 1 || n > ItemCount) return;
  ShowItemHelp(static_cast<int16_t>(n));
  EditValue(static_cast<int16_t>(n), preset);
}

void EditValue(int16_t n, bool preset) {
  ShowPage(PageOf(n));
  const uint8_t r = static_cast<uint8_t>(RowOf(n));
  ItemEdit.Item = n;
  switch (const ItemType type = ItemTable[n].Type) {
    case ItemType::Boo:
      ToggleYesNo(preset);
      break;
    case ItemType::Attrib:
      PickColour();
      break;
    case ItemType::Baud:
    case ItemType::Usertime:
      KeepValue(preset);
      break;
    default:
      EditOnLine(n, type, preset, r);
      break;
  }
  FinishEdit(n);
  ItemEdit.Item = 0;
}

void StoreChar(std::string_view input) {
  if (!input.empty()) StoreEditedValue(input.substr(0, 1));
}

void ToggleYesNo(bool startedByKey) {
  StoreEditedValue(YesNoSlotText(SlotYesNo(EditedValue()) == 0 ? 1 : 0));
  if (startedByKey) ReadKeyCode();
}
