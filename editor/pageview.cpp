// The page of items on view in the main window.
#include "editor/pageview.h"

#include "screen/console.h"

#include <algorithm>

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "data/pipetext.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/preview.h"
#include "data/slotvalues.h"
#include "screen/engine.h"
#include "screen/fieldview.h"
#include "screen/windows.h"

PageViewState PageView{};

int16_t PageOf(int16_t n) { return static_cast<int16_t>((n - 1) / ItemsPerPage + 1); }

int16_t RowOf(int16_t n) { return static_cast<int16_t>((n - 1) % ItemsPerPage + 2); }

void ResetPageView() {
  FreeFields(PageView.PageFields);
  PageView.CurrentPage = 0;
}

void ShowPage(int16_t p) {
  if (p < 1) p = 1;
  if (p > PageView.PageCount) p = PageView.PageCount;
  if (p == PageView.CurrentPage) return;
  if (PageView.CurrentPage != 0) FreeFields(PageView.PageFields);
  PageView.CurrentPage = p;
  PageView.FirstItem = static_cast<int16_t>((p - 1) * ItemsPerPage + 1);

  ShowItemHelp(PageView.FirstItem);

  PageView.LastItem = static_cast<int16_t>(PageView.FirstItem + ItemsPerPage - 1);
  if (PageView.LastItem > ItemCount) PageView.LastItem = static_cast<int16_t>(ItemCount);
  InitFieldList(PageView.PageFields);
  for (int i = PageView.FirstItem; i < PageView.FirstItem + ItemsPerPage; ++i) {
    uint8_t r = static_cast<uint8_t>(i - PageView.FirstItem + 2);
    WinGotoXY(1, r);
    SetAttr(AttrWhite);
    WinClearEol();
    if (i > PageView.LastItem) continue;
    AddField(PageView.PageFields, 5, r, ItemLabel(static_cast<int16_t>(i)));
    SetLastBoxWidth(PageView.PageFields, 0);
    DrawLastField(PageView.PageFields);
    WinGotoXY(1, r);
    SetAttr(AttrWhite);
    Con << ItemNumberText(static_cast<int16_t>(i));
    WinGotoXY(ValueColumn, WinWhereY());
    ShowItemValue(static_cast<int16_t>(i));
  }
}

std::string ItemNumberText(int16_t n) {
  std::string number = IntToText(n);
  if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
  return number + ". ";
}

std::string ItemLabel(int16_t n) {
  std::string label = PadToWidth(" " + ItemTable[n].Name.Str(), 23) + " ";
  // A name from the definitions file may hold bytes that would ring or move the cursor.
  for (char& c : label) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  return label;
}

void RedrawItemValue(int16_t n) {
  if (n < PageView.FirstItem || n > PageView.LastItem) return;
  SelectWindow(Editor.MainWindow);
  WinGotoXY(ValueColumn, static_cast<uint8_t>(RowOf(n)));
  SetAttr(AttrWhite);
  WinClearEol();
  ShowItemValue(n);
  // Written in place, a preview that reaches the last inner column wraps the cursor to
  // column 1 of the next row. On the last item row that wrap would scroll the page: there
  // the cursor stays behind the preview.
  const uint8_t row = WinWhereY();
  if (WinWhereX() > Editor.MainWindow.Width && row < RowOf(ItemsPerPage))
    WinGotoXY(1, static_cast<uint8_t>(row + 1));
}

void ShowItemValue(int16_t n) {
  SetAttr(AttrDarkGrey);
  // ShowPipeText shows bell, line feed and carriage return as look-alike glyphs.
  std::string text = ItemValueText(n);
  // A board code near the end of the 47 columns can carry the preview to the window's
  // last column, where writing would wrap into the next row or scroll the whole page.
  // Written through the full-screen window at the same cells, it stays on its row.
  const uint8_t windowColumn = WinWhereX(), windowRow = WinWhereY();
  const int column = CurrentWindow->X1 + 1 + windowColumn;
  const int row = CurrentWindow->Y1 + 1 + windowRow;
  PushDataArea();
  SelectWindow(DefaultWindow);
  WinGotoXY(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  SetAttr(AttrDarkGrey);
  ShowPipeText(text, AttrDarkGrey, 0);
  // The cells written; a preview that ran into the screen's last column wrapped.
  const int written = WinWhereY() == row ? WinWhereX() - column : ScreenColumns + 1 - column;
  PopDataArea();
  // The window's cursor goes behind the preview, as if it had been written in place,
  // so the terminal cursor comes back there whenever the window is selected again.
  const int behind = std::min(windowColumn + written, ScreenColumns - 1 - CurrentWindow->X1);
  WinGotoXY(static_cast<uint8_t>(behind), windowRow);
  SetAttr(AttrWhite);
}

std::string YesNoText(uint8_t value) { return value != 0 ? "Yes" : "No"; }

std::string ItemValueText(int16_t n) {
  const ItemDef& item = ItemTable[n];
  const PromptSlot& slot = *item.Target;
  switch (item.Type) {
    case ItemType::Int:
      return IntToText(SlotInt(slot));
    case ItemType::sstr:
    case ItemType::mstr:
    case ItemType::lstr:
    case ItemType::Path:
    case ItemType::Time:
      return slot.Str();
    case ItemType::Boo:
      return YesNoText(SlotYesNo(slot));
    case ItemType::Char:
      return slot.Str().substr(0, 1);
    case ItemType::Attrib: {
      int32_t c = SlotNumber(slot);
      if (c >= 0 && c <= 15) return ColourNames[c];
      return IntToText(c);
    }
    case ItemType::Usertime:
      return "(Use this choice to configure user daily time)";
    case ItemType::Baud:
    case ItemType::Word:
      break;
  }
  return "??*?*?*";
}
