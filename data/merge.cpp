/*
 * Settles each prompt slot by comparing the texts of both sides, and of the base when there is
 * one, over a full copy of ours, so only the slots taken from theirs are copied again.
 */
#include "data/merge.h"

#include <cstring>

bool MergeStrings(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                  MergeResult& result) {
  auto sameVersion = [](const StringsRecord& a, const StringsRecord& b) {
    return std::memcmp(a.Version, b.Version, sizeof a.Version) == 0;
  };
  if (!sameVersion(ours, theirs) || (base && !sameVersion(*base, ours))) return false;
  std::memcpy(&result.Record, &ours, sizeof ours);
  // A result used before would otherwise keep its earlier conflicts.
  result.ConflictSlots.clear();
  for (int k = 0; k < PromptCount; ++k) {
    const std::string_view o = ours.Prompts[k].View(), t = theirs.Prompts[k].View();
    SlotMerge& got = result.Slots[k];
    // Tested before the base, so equal prompts never conflict.
    if (o == t) {
      got = SlotMerge::Same;
    } else if (base && base->Prompts[k].View() == o) {
      got = SlotMerge::Theirs;
      std::memcpy(&result.Record.Prompts[k], &theirs.Prompts[k], sizeof(PromptSlot));
    } else if (base && base->Prompts[k].View() == t) {
      got = SlotMerge::Ours;
    } else {
      got = SlotMerge::Conflict;
      result.ConflictSlots.push_back(k);
    }
  }
  return true;
}
