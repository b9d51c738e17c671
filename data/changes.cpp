// Comparing prompts with their defaults, with the file as loaded and with another record.
#include "data/changes.h"

#include "data/itemdefs.h"

LoadedPromptsState LoadedPrompts{};

namespace {
// The smaller of the two counts, so that the loops below pass neither the items of a short table
// nor the last required item.
int ItemsWithSlots() { return ItemCount < RequiredItems ? static_cast<int>(ItemCount) : RequiredItems; }
}  // namespace

void RememberLoadedPrompts() {
  // Whole slots are copied, so later edits to Strings leave this copy as it was. DiffersFromLoaded
  // means something only after this has run.
  for (int k = 0; k < PromptCount; ++k) LoadedPrompts.Prompts[k] = Strings->Prompts[k];
}

bool DiffersFromDefault(int16_t n) { return ItemTable[n].Target->View() != DefaultSlotText(SlotOfItem(n)); }

bool DiffersFromLoaded(int16_t n) {
  return ItemTable[n].Target->View() != LoadedPrompts.Prompts[SlotOfItem(n)].View();
}

bool DiffersFromRecord(int16_t n, const StringsRecord& record) {
  return ItemTable[n].Target->View() != record.Prompts[SlotOfItem(n)].View();
}

std::vector<int16_t> ChangedItems(const StringsRecord* against) {
  std::vector<int16_t> items;
  // A null against selects the built-in defaults; the items come out in ascending order.
  for (int16_t i = 1; i <= ItemsWithSlots(); ++i)
    if (against ? DiffersFromRecord(i, *against) : DiffersFromDefault(i)) items.push_back(i);
  return items;
}

std::vector<int16_t> ItemsChangedSinceLoad() {
  std::vector<int16_t> items;
  for (int16_t i = 1; i <= ItemsWithSlots(); ++i)
    if (DiffersFromLoaded(i)) items.push_back(i);
  return items;
}
