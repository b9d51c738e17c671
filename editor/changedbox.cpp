// F4: the items whose prompt differs from its built-in default or from what was
// loaded, listed as on the page; Enter goes to the one chosen.
#include "screen/console.h"

#include <algorithm>

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "data/reference.h"
#include "editor/boxes.h"
#include "data/changes.h"
#include "editor/colours.h"
#include "editor/pageview.h"
#include "screen/windows.h"

namespace {

// Screen rows 2 to 20 over the whole page (inner 78 x 17): the choice on row 1, the
// count on row 2, the list on rows 3 to 17.
constexpr int16_t BoxTop = 2, BoxBottom = 20;
constexpr uint8_t ChoiceRow = 1, CountRow = 2, ListRow = 3;
constexpr int ListRows = 15;
constexpr uint8_t LabelColumn = 5, LabelLast = 28;

struct ChangedList {
  std::vector<int16_t> Items;  // the items that differ, in order
  int Selected;                // index of the highlighted one
  int Top;                     // index shown on the first list row
};

// Against the built-in defaults, or the file given with --reference in their place.
bool DiffersFromReference(int16_t n) { return ItemTable[n].Target->View() != ReferenceSlotText(SlotOfItem(n)); }

std::vector<int16_t> ItemsThatDiffer(bool againstLoaded) {
  std::vector<int16_t> items;
  for (int n = 1; n <= ItemCount; ++n) {
    int16_t i = static_cast<int16_t>(n);
    if (againstLoaded ? DiffersFromLoaded(i) : DiffersFromReference(i)) items.push_back(i);
  }
  return items;
}

void DrawChoice() {
  BoxText(1, ChoiceRow, AttrLightGrey, "Against:");
  BoxText(11, ChoiceRow, BoxKeys.AgainstLoaded ? AttrLightGrey : AttrWhiteOnCyan,
          ReferenceGiven() ? " the reference " : " the built-in defaults ");
  BoxText(36, ChoiceRow, BoxKeys.AgainstLoaded ? AttrWhiteOnCyan : AttrLightGrey, " the file as loaded ");
}

void DrawCount(const ChangedList& list) {
  WinGotoXY(1, CountRow);
  SetAttr(AttrDarkGrey);
  WinClearEol();
  size_t n = list.Items.size();
  if (n == 0)
    Con << (BoxKeys.AgainstLoaded ? "No prompt differs from the file as loaded."
            : ReferenceGiven()      ? "No prompt differs from the reference."
                                    : "No prompt differs from its built-in default.");
  else
    Con << IntToText(static_cast<int32_t>(n)) << (n == 1 ? " item differs." : " items differ.");
}

// One row as on the page: number, name, preview.
void DrawRow(const ChangedList& list, int index) {
  uint8_t row = static_cast<uint8_t>(ListRow + index - list.Top);
  WinGotoXY(1, row);
  SetAttr(AttrWhite);
  WinClearEol();
  if (index >= static_cast<int>(list.Items.size())) return;
  int16_t n = list.Items[static_cast<size_t>(index)];
  Con << ItemNumberText(n);
  BoxText(LabelColumn, row, index == list.Selected ? AttrWhiteOnCyan : AttrLightGrey, ItemLabel(n));
  WinGotoXY(ValueColumn, row);
  ShowItemValue(n);
}

void DrawList(const ChangedList& list) {
  for (int i = list.Top; i < list.Top + ListRows; ++i) DrawRow(list, i);
}

void MoveSelection(ChangedList& list, int to) {
  const int count = static_cast<int>(list.Items.size());
  if (count == 0) return;
  to = std::clamp(to, 0, count - 1);
  const int oldTop = list.Top;
  const int old = list.Selected;
  list.Selected = to;
  if (to < list.Top) list.Top = to;
  if (to >= list.Top + ListRows) list.Top = to - ListRows + 1;
  if (list.Top != oldTop) {
    DrawList(list);
    return;
  }
  HighlightSpan(LabelColumn, LabelLast, static_cast<uint8_t>(ListRow + old - list.Top), AttrLightGrey);
  HighlightSpan(LabelColumn, LabelLast, static_cast<uint8_t>(ListRow + to - list.Top), AttrWhiteOnCyan);
}

void Refill(ChangedList& list) {
  list.Items = ItemsThatDiffer(BoxKeys.AgainstLoaded);
  list.Selected = 0;
  list.Top = 0;
  DrawChoice();
  DrawCount(list);
  DrawList(list);
}

}  // namespace

void ChangedBox() {
  OpenBox(1, BoxTop, 80, BoxBottom, " What changed ");
  BoxHint(ReferenceGiven() ? " Up/Down: choose   Enter: go to it   Tab: reference/as loaded   Esc: close "
                           : " Up/Down: choose   Enter: go to it   Tab: defaults/as loaded   Esc: close ");
  ChangedList list{};
  Refill(list);
  int16_t chosen = 0;
  for (;;) {
    KeyCode k = ReadKeyCode();
    if (k == KeyEsc || k == ChangedKey) break;
    if (k == KeyEnter) {
      if (!list.Items.empty()) chosen = list.Items[static_cast<size_t>(list.Selected)];
      break;
    }
    switch (k) {
      case CharTab:
      case KeyLeft:
      case KeyRight:
        BoxKeys.AgainstLoaded = !BoxKeys.AgainstLoaded;
        Refill(list);
        break;
      case KeyUp: MoveSelection(list, list.Selected - 1); break;
      case KeyDown: MoveSelection(list, list.Selected + 1); break;
      case KeyHome: MoveSelection(list, 0); break;
      case KeyEnd: MoveSelection(list, static_cast<int>(list.Items.size()) - 1); break;
      case KeyPgUp: MoveSelection(list, list.Selected - ListRows); break;
      case KeyPgDn: MoveSelection(list, list.Selected + ListRows); break;
      default: break;
    }
  }
  CloseBox();
  if (chosen != 0) GoToItem(chosen);
}
