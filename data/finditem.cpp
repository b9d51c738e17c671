// Finding an item by a text in its name, help line or prompt (codes left out).
#include "data/finditem.h"

#include <string>

#include "base/ascii.h"
#include "data/itemdefs.h"
#include "data/pipetext.h"

namespace {

std::string Folded(std::string_view s) { return AsciiLower(s); }

// The caller passes folded through Folded first: only the haystack is folded here, so a capital
// left in it would never match.
bool Holds(std::string_view haystack, const std::string& folded) {
  return Folded(haystack).find(folded) != std::string::npos;
}

}  // namespace

bool IsItemNumberText(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int16_t FindItem(std::string_view text, int16_t after) {
  if (text.empty() || ItemCount < 1) return 0;
  const std::string folded = Folded(text);
  const int count = static_cast<int>(ItemCount);
  for (int step = 1; step <= count; ++step) {
    // Goes round the items from 1: with 80 items, after 80 and step 1 give 80 % 80 + 1 = 1. The
    // last step lands on after itself, so a lone match is found again.
    const int n = (after - 1 + step) % count + 1;
    const ItemDef& item = ItemTable[n];
    if (Holds(item.Name.View(), folded) || Holds(item.Help.View(), folded) ||
        Holds(StripColourCodes(item.Target->View()), folded))
      return static_cast<int16_t>(n);
  }
  return 0;
}
