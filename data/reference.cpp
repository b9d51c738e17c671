#include "data/reference.h"

namespace {
ReferenceState State;  // the one reference; Given false: the built-in defaults
}  // namespace

void SetReference(const ReferenceState& reference) {
  State = reference;
  // Must follow the copy, which overwrites Given with the caller's value.
  State.Given = true;
}

bool ReferenceGiven() { return State.Given; }

std::string_view ReferenceSlotText(int slot) {
  if (State.Given && slot >= 0 && slot < PromptCount && State.Has[slot]) return State.Texts[slot];
  return DefaultSlotText(slot);
}
