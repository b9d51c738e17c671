// The editor's start-up steps on VLM-STR.DAT: the file read headless (data/defs_read.h),
// the item table filled from it, and its progress line and one fatal message written at
// the console's cursor.
#include "editor/itemdefs_screen.h"

#include <string>

#include "data/defs_read.h"
#include "screen/console.h"
#include "screen/cp437.h"
#include "screen/halt.h"
#include "screen/windows.h"

namespace {

// The entries of ItemTable written since the table was last cleared (1 to this).
int FilledItems = 0;

// A line of a message, with bytes that would ring or move the cursor shown as look-alikes.
void WriteMessageLine(std::string line) {
  for (char& c : line) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  Con << line << LineEnd;
}

}  // namespace

void HaltWithCheckHint(int code) {
  Con << CheckHint << LineEnd;
  Halt(code);
}

[[noreturn]] void ReportItemError(std::string_view message) {
  Con << RecordLine(ItemCount, message) << LineEnd;
  HaltWithCheckHint(ExitDefinitions);
}

ItemType ParseItemType(std::string_view typeLine) {
  ItemType type{};
  if (FindItemType(typeLine, type)) return type;
  std::string shown = InvalidTypeMessage(typeLine);
  for (char& c : shown) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  ReportItemError(shown);
}

void ReadItemDefs() {
  ItemCount = 0;
  // Only the entries an earlier read or binding wrote are cleared: the rest of the table is
  // never touched, so its memory is never taken (room for 200 items; a file holds 80).
  for (int k = 1; k <= FilledItems; ++k) ItemTable[k] = ItemDef{};
  FilledItems = 0;

  DefsReadOptions options;
  options.EditorOnly = true;
  const DefsFile defs = ReadDefinitions(DefinitionsFileName, options);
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

  // The progress line: the count stands where each item's number overwrote the one before.
  if (defs.Editor.Reading) {
    WinGotoXY(1, 3);
    Con << "\xFE Reading Item ";
    if (ItemCount > 0) {
      WinGotoXY(16, 3);
      Con << ItemCount << " ...";
    }
  }
  // The count is BindItemsToSlots' to report.
  if (defs.Editor.Stop == DefsStop::None || defs.Editor.Stop == DefsStop::ItemCount) return;
  for (const std::string& line : DefsStopLines(defs.Editor)) WriteMessageLine(line);
  HaltWithCheckHint(ExitDefinitions);
}

void BindItemsToSlots() {
  AllocStringsRecord();
  for (int k = 1; k <= RequiredItems; ++k) ItemTable[k].Target = &Strings->Prompts[SlotOfItem(k)];
  if (FilledItems < RequiredItems) FilledItems = RequiredItems;
  if (ItemCount == RequiredItems) return;
  Con << LineEnd;
  for (const std::string& line : ItemCountLines(ItemCount)) Con << line << LineEnd;
  HaltWithCheckHint(ExitDefinitions);
}
