// Which prompts differ: from their built-in defaults, or from what was loaded.
#pragma once
#include <cstdint>
#include <string_view>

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
