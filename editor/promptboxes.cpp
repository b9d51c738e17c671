// F5, the whole prompt, and F2, the prompt beside its built-in default.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "data/reference.h"
#include "editor/boxes.h"
#include "data/changes.h"
#include "editor/colours.h"
#include "editor/editeditem.h"
#include "editor/pageview.h"
#include "screen/engine.h"
#include "screen/windows.h"

namespace {

// Both boxes: screen rows 5 to 15, the page's full width (inner 78 x 9).
constexpr int16_t BoxTop = 5, BoxBottom = 15;
// A prompt of 80 characters takes at most 80 cells: two rows of 78.
constexpr int PromptRows = 2;

std::string ItemTitle(int16_t n) {
  std::string name = ItemTable[n].Name.Str();
  for (char& c : name) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  return " Item " + IntToText(n) + ": " + name + " ";
}

// A prompt rendered on its two rows, as the preview starts it (dark grey on black).
void ShowRendered(std::string_view text, uint8_t row) {
  if (text.empty()) {
    BoxText(1, row, AttrDarkGrey, "(empty)");
    return;
  }
  BoxCells(PipeCells(text, AttrDarkGrey, 0), row, PromptRows);
}

}  // namespace

void WholePromptBox(int16_t n) {
  const std::string text = ItemTable[n].Target->Str();
  const std::vector<PipeCell> shown = PipeCells(text, AttrDarkGrey, 0);
  OpenBox(1, BoxTop, 80, BoxBottom, ItemTitle(n));
  BoxText(1, 1, AttrDarkGrey, "As shown:");
  ShowRendered(text, 2);
  BoxText(1, 5, AttrDarkGrey, "As stored, codes as typed:");
  std::vector<PipeCell> stored;
  for (char c : text) stored.push_back(PipeCell{InertGlyph(static_cast<uint8_t>(c)), AttrLightGrey});
  BoxCells(stored, 6, PromptRows);
  BoxText(1, 9, AttrWhite, IntToText(static_cast<int32_t>(text.size())) + " characters stored, " +
                               IntToText(static_cast<int32_t>(shown.size())) + " columns shown");
  BoxHint(" Esc: close ");
  WaitCloseKey(WholeKey);
  CloseBox();
}

void DefaultBox(int16_t n) {
  const std::string now = ItemTable[n].Target->Str();
  // The built-in default, or the prompt of the file given with --reference.
  const std::string_view builtIn = ReferenceSlotText(SlotOfItem(n));
  const bool given = ReferenceGiven();
  const bool differ = now != builtIn;
  OpenBox(1, BoxTop, 80, BoxBottom, ItemTitle(n));
  BoxText(1, 1, AttrDarkGrey, "Now:");
  ShowRendered(now, 2);
  BoxText(1, 5, AttrDarkGrey, given ? "Reference:" : "Built-in default:");
  ShowRendered(builtIn, 6);
  BoxText(1, 9, AttrWhite, differ ? "They differ." : "They are the same.");
  BoxHint(differ ? (given ? " Enter: put the reference back   Esc: close " : " Enter: put the default back   Esc: close ")
                 : " Esc: close ");
  KeyCode k = WaitCloseKey(DefaultKey);
  CloseBox();
  if (k == KeyEnter && differ) {
    StoreItemText(n, builtIn);
    RedrawItemValue(n);
  }
}
