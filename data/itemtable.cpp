#include "data/itemtable.h"

#include <cstring>
#include <type_traits>

#include "data/itemdefs.h"

void FillItemTable(const DefsFile& defs) {
  ItemCount = 0;
  // Only entries that hold something are cleared: the rest of the table is never written,
  // so its memory is never taken (the table has room for 200 items; a file holds 80).
  static_assert(std::is_trivially_copyable_v<ItemDef>);
  static const ItemDef empty{};
  for (ItemDef& d : ItemTable)
    if (std::memcmp(&d, &empty, sizeof d) != 0) d = ItemDef{};
  ItemCount = defs.Editor.Count;
  int k = 0;
  for (const DefItem& from : defs.Items) {
    ItemDef& item = ItemTable[++k];
    item.Name = from.Name;
    item.Help = from.Help;
    item.Type = from.TypeOk ? from.Type : ItemType{};
    item.Min = from.Min;
    item.Max = from.Max;
  }
}

void BindItemTable(StringsRecord& record) {
  for (int k = 1; k <= RequiredItems; ++k) ItemTable[k].Target = &record.Prompts[SlotOfItem(k)];
}
