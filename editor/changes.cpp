// Comparing prompts with their defaults and with the file as loaded. Texts are
// compared (length and characters); bytes behind a slot's length do not count.
#include "editor/changes.h"

#include "data/itemdefs.h"

LoadedPromptsState LoadedPrompts{};

void RememberLoadedPrompts() {
  for (int k = 0; k < PromptCount; ++k) LoadedPrompts.Prompts[k] = Strings->Prompts[k];
}

bool DiffersFromDefault(int16_t n) { return ItemTable[n].Target->View() != DefaultSlotText(SlotOfItem(n)); }

bool DiffersFromLoaded(int16_t n) {
  return ItemTable[n].Target->View() != LoadedPrompts.Prompts[SlotOfItem(n)].View();
}
