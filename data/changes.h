// Which prompts differ: from their built-in defaults, from what was loaded, or from any
// other record (a reference board). Texts are compared (length and characters); bytes
// behind a slot's length do not count.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/strings_file.h"

struct LoadedPromptsState {
  PromptSlot Prompts[PromptCount];  // every slot as it was loaded
};
extern LoadedPromptsState LoadedPrompts;

// Keeps the slots as loaded, for the comparison with them (start-up, after the load).
void RememberLoadedPrompts();
// Whether item n's prompt text differs from its built-in default / from what was loaded.
bool DiffersFromDefault(int16_t n);
bool DiffersFromLoaded(int16_t n);
// Whether item n's prompt text differs from the same slot of record.
bool DiffersFromRecord(int16_t n, const StringsRecord& record);
// The items 1 to ItemCount (at most 80) whose prompt differs: from the defaults, or,
// when against is set, from that record's slots.
std::vector<int16_t> ChangedItems(const StringsRecord* against);
// The same against the prompts as loaded.
std::vector<int16_t> ItemsChangedSinceLoad();
