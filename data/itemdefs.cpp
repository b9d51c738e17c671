// The item types, the item table and the binding of items to prompt slots.
#include "data/itemdefs.h"

#include <array>

#include "base/ascii.h"
#include "data/numbers.h"

const char* const TypeKeywords[ItemTypeCount + 1] = {"Int",  "sstr", "mstr",   "lstr",     "Boo",  "Char",    "Baud",
                                                     "Path", "Time", "Attrib", "Usertime", "Word", "****????"};

ItemDef ItemTable[MaxItems + 1];
int32_t ItemCount = 0;

namespace {

// Equal in length and in each character once a to z are taken as A to Z.
bool SameKeyword(std::string_view a, std::string_view b) { return SameIgnoringCase(a, b); }

}  // namespace

bool FindItemType(std::string_view typeLine, ItemType& type) {
  // The keywords measured once: the search runs for every item of a file.
  static const auto keywords = [] {
    std::array<std::string_view, ItemTypeCount> k;
    for (int t = 0; t < ItemTypeCount; ++t) k[t] = TypeKeywords[t];
    return k;
  }();
  std::string_view keyword = typeLine.substr(0, typeLine.find(' '));
  for (int t = 0; t < ItemTypeCount; ++t)
    if (SameKeyword(keyword, keywords[t])) {
      type = static_cast<ItemType>(t);
      return true;
    }
  return false;
}

void ParseItemRange(std::string_view typeLine, int16_t& min, int16_t& max) {
  min = IntNoLowerBound;
  max = IntNoUpperBound;
  size_t blank = typeLine.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view r = typeLine.substr(blank + 1);
  if (r.empty() || r == "-") return;
  // The stored bound is the low 16 bits of the number.
  auto bound = [](std::string_view t) { return static_cast<int16_t>(static_cast<uint16_t>(RangeNumber(t))); };
  size_t dash = r.find('-');
  if (dash == std::string_view::npos) {
    min = max = bound(r);
  } else if (dash == 0) {
    max = bound(r.substr(1));
  } else {
    min = bound(r.substr(0, dash));
    if (dash + 1 < r.size()) max = bound(r.substr(dash + 1));
  }
}

int SlotOfItem(int item) {
  if (item >= 1 && item <= 42) return item - 1;
  if (item >= 43 && item <= 76) return item + 1;
  switch (item) {
    case 77: return 42;
    case 78: return 43;
    case 79: return 78;
    case 80: return 79;
    default: return -1;
  }
}
