// VLM-STR.DAT: the item types and their keywords, the line capacities, the item table and
// the binding to prompt slots. The file itself is read by data/defs_read.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "base/pstring.h"
#include "data/strings_file.h"

enum class ItemType : uint8_t { Int, sstr, mstr, lstr, Boo, Char, Baud, Path, Time, Attrib, Usertime, Word };
constexpr int ItemTypeCount = 12;

// The twelve keywords and the closing "****????".
extern const char* const TypeKeywords[ItemTypeCount + 1];

// The characters kept of an item's three lines; the rest of a line is skipped.
constexpr size_t NameCapacity = 35;
constexpr size_t HelpCapacity = 80;
constexpr size_t TypeLineCapacity = 35;

// The bounds of an Int item that mean no limit: its range starts from them, and no
// Int value lies outside them.
constexpr int16_t IntNoLowerBound = -32767;
constexpr int16_t IntNoUpperBound = 32767;

struct ItemDef {
  PString<NameCapacity> Name;  // shown on the page
  PString<HelpCapacity> Help;  // the help line
  ItemType Type;
  PromptSlot* Target;   // the prompt slot holding the value; null until bound
  int16_t Min, Max;     // Int items only; IntNoLowerBound / IntNoUpperBound mean no limit
};

constexpr int MaxItems = 200;
constexpr int RequiredItems = 80;
extern ItemDef ItemTable[MaxItems + 1];   // numbered from 1; entry 0 unused
extern int32_t ItemCount;                 // items read (the true count, also past 200)

inline constexpr const char* DefinitionsFileName = "VLM-STR.DAT";
// The largest VLM-STR.DAT read (80 items take some ten kilobytes); a larger one, or
// one that is not a regular file, is refused before it is read.
constexpr int64_t DefinitionsSizeLimit = 16 * 1024 * 1024;

// The type that a type line's keyword names (the line up to its first blank, letters
// compared without regard to case): false when it names none.
bool FindItemType(std::string_view typeLine, ItemType& type);
// The bounds of an Int item's type line: the range after the keyword.
void ParseItemRange(std::string_view typeLine, int16_t& min, int16_t& max);
// The prompt slot of item n (1 to 80) by the fixed binding table.
int SlotOfItem(int item);
