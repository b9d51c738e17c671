// F3: find an item by a text in its name, help line or prompt, or go to its number.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "data/pipetext.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "input/lineeditor.h"
#include "screen/windows.h"

namespace {

// Screen rows 9 to 12, columns 16 to 65 (inner 48 x 2).
constexpr int16_t Left = 16, Top = 9, Right = 65, Bottom = 12;

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Holds(std::string_view haystack, const std::string& folded) {
  return Folded(haystack).find(folded) != std::string::npos;
}

}  // namespace

int16_t FindItem(std::string_view text, int16_t after) {
  if (text.empty() || ItemCount < 1) return 0;
  const std::string folded = Folded(text);
  const int count = static_cast<int>(ItemCount);
  for (int step = 1; step <= count; ++step) {
    const int n = (after - 1 + step) % count + 1;
    const ItemDef& item = ItemTable[n];
    if (Holds(item.Name.View(), folded) || Holds(item.Help.View(), folded) ||
        Holds(StripColourCodes(item.Target->View()), folded))
      return static_cast<int16_t>(n);
  }
  return 0;
}

void FindBox(int16_t n) {
  OpenBox(Left, Top, Right, Bottom, " Find ");
  BoxText(2, 1, AttrLightGrey, "A text to find, or an item number:");
  BoxHint(" Enter: find (empty: again)  Esc: clear ");
  WinGotoXY(2, 2);
  std::string line = ReadConsoleLine(80);
  CloseBox();

  if (line.empty()) line = BoxKeys.LastSearch;
  if (line.empty()) return;
  if (AllDigits(line)) {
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
