// STRINGS.DAT: the version and the 80 prompt slots, the default prompts, load and save.
#pragma once
#include <cstdint>
#include <string_view>
#include "data/pstring.h"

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

// The one record, allocated at start-up (AllocStringsRecord ends with HeapOverflowExit when it cannot).
extern StringsRecord* Strings;
void AllocStringsRecord();

// The built-in text of default prompt k (before the cut to 80).
std::string_view DefaultPrompt(int slot);

// The console's side of the store (data/strings_store.h): a refusal is written at the
// cursor and ends the process with its exit code.
// Creates STRINGS.DAT with the defaults when it does not exist; a link of another user
// on its chain ends the process with ExitUnsafeLink.
void EnsureStringsFile();
// Puts the version 1.3 and the 80 default prompts into record (the bytes behind each text stay).
void FillDefaultStrings(StringsRecord& record);
void WriteDefaultStrings();
// Reads STRINGS.DAT into the record: ExitNoStrings when it cannot be opened, ExitVersion
// for another version.
void LoadStrings();
// LoadStrings straight after EnsureStringsFile: the file it opened is read without a
// second open.
void LoadEnsuredStrings();
// Writes the record where it was read from; false when STRINGS.DAT was not written
// (the old file is kept), changed on disk since it was read, or a link of another user
// stands on its chain (data/strings_store.h tells which).
bool SaveStrings();
