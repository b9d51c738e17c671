#include "data/itemtable.h"

#include "data/itemdefs.h"

namespace {

// The entries of ItemTable written since the table was last cleared (1 to this).
int FilledItems = 0;

}  // namespace

void FillItemTable(const DefsFile& defs) {
  ItemCount = 0;
  // Only the entries an earlier fill or binding wrote are cleared: the rest of the table is
  // never touched, so its memory is never taken (room for 200 items; a file holds 80).
  for (int k = 1; k <= FilledItems; ++k) ItemTable[k] = ItemDef{};
  FilledItems = 0;
  ItemCount = defs.Editor.Count;
  int k = 0;
  for (const DefItem& from : defs.Items) {
    ItemDef& item = ItemTable[++k];
    FilledItems = k;
    item.Name = from.Name;
    item.Help = from.Help;
    item.Type = from.TypeOk ? from.Type : ItemType{};
    item.Min = from.Min;
    item.Max = from.Max;
  }
}

void BindItemTable(StringsRecord& record) {
  for (int k = 1; k <= RequiredItems; ++k) ItemTable[k].Target = &record.Prompts[SlotOfItem(k)];
  if (FilledItems < RequiredItems) FilledItems = RequiredItems;
}
