// VLM-STR.DAT: the item definitions, the item table and the binding to prompt slots.
#pragma once
#include <cstdint>
#include <string_view>
#include "data/pstring.h"
#include "data/strings_file.h"

enum class ItemType : uint8_t { Int, sstr, mstr, lstr, Boo, Char, Baud, Path, Time, Attrib, Usertime, Word };
constexpr int ItemTypeCount = 12;

// The twelve keywords and the closing "****????".
extern const char* const TypeKeywords[ItemTypeCount + 1];

struct ItemDef {
  PString<35> Name;     // shown on the page
  PString<80> Help;     // the help line
  ItemType Type;
  PromptSlot* Target;   // the prompt slot holding the value; null until bound
  int16_t Min, Max;     // Int items only; -32767 / 32767 mean no limit
};

constexpr int MaxItems = 200;
constexpr int RequiredItems = 80;
extern ItemDef ItemTable[MaxItems + 1];   // numbered from 1; entry 0 unused
extern int32_t ItemCount;                 // items read (the true count, also past 200)

inline constexpr const char* DefinitionsFileName = "VLM-STR.DAT";
// The largest VLM-STR.DAT read (80 items take some ten kilobytes); a larger one, or
// one that is not a regular file, is refused before it is read.
constexpr int64_t DefinitionsSizeLimit = 16 * 1024 * 1024;

void ReadItemDefs();
void BindItemsToSlots();
ItemType ParseItemType(std::string_view typeLine);
void ParseItemRange(std::string_view typeLine, int16_t& min, int16_t& max);
// Writes "Record <ItemCount>: " and the message, ends with ExitDefinitions.
[[noreturn]] void ReportItemError(std::string_view message);
// The refusals of a file over DefinitionsSizeLimit, and of one that exists but cannot
// be opened (the not-found line, then the system's cause on the next).
[[noreturn]] void ReportTooLarge();
[[noreturn]] void ReportOpenError(int err);
// The prompt slot of item n (1 to 80) by the fixed binding table.
int SlotOfItem(int item);

// The type that a type line's keyword names, without a report: false when it names none.
bool FindItemType(std::string_view typeLine, ItemType& type);
