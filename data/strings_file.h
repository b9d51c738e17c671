// STRINGS.DAT's record: the version and the 80 prompt slots, the built-in default
// prompts, and the version check. How the file is read is data/strings_reader.h; how a
// session holds and saves it, data/strings_store.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/pstring.h"

constexpr int PromptCount = 80;
using PromptSlot = PString<80>;

struct StringsRecord {
  uint8_t Version[6];               // 6-byte real, 1.3 = 81 66 66 66 66 26
  PromptSlot Prompts[PromptCount];  // slot k at file offset 6 + 81k
};
static_assert(sizeof(StringsRecord) == 6486, "STRINGS.DAT is one 6486-byte record");
static_assert(alignof(StringsRecord) == 1);

inline constexpr const char* StringsFileName = "STRINGS.DAT";
inline constexpr uint8_t CurrentVersion[6] = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};

// The one record, allocated at start-up (AllocStringsRecord throws std::bad_alloc when it
// cannot: the program's entry then says so and ends with HeapOverflowExit).
extern StringsRecord* Strings;
void AllocStringsRecord();

// The built-in text of default prompt k (before the cut to 80).
std::string_view DefaultPrompt(int slot);
// The built-in default of slot k as a slot holds it: DefaultPrompt cut to 80.
std::string_view DefaultSlotText(int slot);
// Puts the version 1.3 and the 80 default prompts into record (the bytes behind each text stay).
void FillDefaultStrings(StringsRecord& record);

// Whether the record's version is the current one. The test is on the value; a non-zero
// value has one byte pattern only, so it is the six bytes of 1.3 and nothing else.
bool IsCurrentVersion(const StringsRecord& record);
// Whether a file of size bytes that gave record is some other file, not a STRINGS.DAT of
// another version: its size is not the record's and its first six bytes are no version
// (a value from 0.1 to below 100). A file shorter than a version, an empty one included,
// counts as one of version 0.
bool IsNotAStringsFile(const StringsRecord& record, int64_t size);
// The four lines that refuse a record of another version, joined by '\n'.
std::string OtherVersionMessage(const StringsRecord& record);
