// F3: find an item by a text in its name, help line or prompt (data/finditem.h), or go to its number.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "data/finditem.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "input/lineeditor.h"
#include "screen/windows.h"

namespace {

// Screen rows 9 to 12, columns 16 to 65 (inner 48 x 2).
constexpr int16_t Left = 16, Top = 9, Right = 65, Bottom = 12;

}  // namespace

void FindBox(int16_t n) {
  OpenBox(Left, Top, Right, Bottom, " Find ");
  BoxText(2, 1, AttrLightGrey, "A text to find, or an item number:");
  BoxHint(" Enter: find (empty: again)  Esc: clear ");
  WinGotoXY(2, 2);
  std::string line = ReadConsoleLine(80);
  CloseBox();

  if (line.empty()) line = BoxKeys.LastSearch;
  if (line.empty()) return;
  if (IsItemNumberText(line)) {
    int32_t wanted = line.size() <= 4 ? TextToInt(line) : 0;
    if (wanted >= 1 && wanted <= ItemCount)
      GoToItem(static_cast<int16_t>(wanted));
    else
      ShowNotice("No item " + line);
    return;
  }
  BoxKeys.LastSearch = line;
  int16_t found = FindItem(line, n);
  if (found == 0) {
    ShowNotice("Not found: " + line);
    return;
  }
  GoToItem(found);
}
