// Editing one item in place: a line read at the value column for most types,
// checked and stored by type into the item's prompt slot.
#include "editor/itemedit.h"

#include "screen/console.h"

#include "editor/colours.h"
#include "editor/editeditem.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "editor/slotvalues.h"
#include "editor/typedchecks.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/windows.h"
#include "screen/winout.h"

namespace {
constexpr size_t InputCapacity = 80;
// The longest line that still ends by column 79 when it starts at the value column.
constexpr int16_t ClampedLimit = 49;

bool ReadsLine(ItemType t) {
  return t != ItemType::Boo && t != ItemType::Baud && t != ItemType::Attrib && t != ItemType::Usertime;
}
}  // namespace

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

void EditItem(int16_t f, bool preset) {
  int n = PageView.FirstItem + f - 1;
  if (n < 1 || n > ItemCount) return;
  ShowItemHelp(static_cast<int16_t>(n));
  EditValue(static_cast<int16_t>(n), preset);
}

void EditValue(int16_t n, bool preset) {
  ShowPage(PageOf(n));
  uint8_t r = static_cast<uint8_t>(RowOf(n));
  ItemEdit.Item = n;
  const ItemType type = ItemTable[n].Type;

  std::string input = "*";  // the non-empty marker of the types that read no line
  if (ReadsLine(type)) {
    if (type == ItemType::Int) ShowIntRange();
    if (type == ItemType::Word) {
      SelectWindow(Editor.StatusWindow);
      SetAttr(AttrDarkGrey);
      WinGotoXY(1, 2);
      WinClearEol();
      Con << "Baud Rates Supported between 300-38400";
      SetAttr(AttrWhite);
      SelectWindow(Editor.MainWindow);
    }
    LineMaxLength = LineLimitFor(type);
    SelectWindow(Editor.MainWindow);
    WinGotoXY(ValueColumn, r);
    WinClearEol();
    if (preset) SetPresetLine(ItemValueText(n));
    input = ReadConsoleLine(InputCapacity);
  }
  if (preset && type == ItemType::Boo) input = std::string(2, 'A');  // the marker of a key-started toggle
  if (type == ItemType::Path) CheckPath(input);
  if (!input.empty()) {
    switch (type) {
      case ItemType::Int:
        StoreInt(input);
        break;
      case ItemType::sstr:
      case ItemType::mstr:
      case ItemType::lstr:
        StoreText(input);
        break;
      case ItemType::Boo:
        ToggleYesNo(input);
        break;
      case ItemType::Char:
        StoreChar(input);
        break;
      case ItemType::Time:
        StoreTime(input);
        break;
      case ItemType::Attrib: {
        uint16_t c = ColourPicker();
        if (TypedChecks.PickerAccepted) StoreEditedValue(NumberSlotText(c));
        break;
      }
      case ItemType::Baud:
      case ItemType::Path:
      case ItemType::Usertime:
      case ItemType::Word:
        break;
    }
  }
  if ((type == ItemType::Baud || type == ItemType::Usertime) && preset && PollKeyCode() != NoKey) ReadKeyCode();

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
  ItemEdit.Item = 0;
}

void StoreChar(std::string_view input) {
  if (!input.empty()) StoreEditedValue(input.substr(0, 1));
}

void ToggleYesNo(std::string_view input) {
  StoreEditedValue(YesNoSlotText(SlotYesNo(EditedValue()) == 0 ? 1 : 0));
  if (input == "AA") ReadKeyCode();
}
