#include "data/merge.h"

#include <cstring>

bool MergeStrings(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                  MergeResult& result) {
  auto sameVersion = [](const StringsRecord& a, const StringsRecord& b) {
    return std::memcmp(a.Version, b.Version, sizeof a.Version) == 0;
  };
  if (!sameVersion(ours, theirs) || (base && !sameVersion(*base, ours))) return false;
  std::memcpy(&result.Record, &ours, sizeof ours);
  result.ConflictSlots.clear();
  for (int k = 0; k < PromptCount; ++k) {
    const std::string_view o = ours.Prompts[k].View(), t = theirs.Prompts[k].View();
    SlotMerge& got = result.Slots[k];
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

namespace {
constexpr size_t EntrySize = 2 + 3 * sizeof(PromptSlot);

void PutSlot(std::string& out, const PromptSlot& slot) {
  out.append(reinterpret_cast<const char*>(&slot), sizeof slot);
}
}  // namespace

std::string ConflictTrailer(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                            const std::vector<int>& slots) {
  if (slots.empty()) return "";
  std::string out(ConflictMark);
  out += static_cast<char>(slots.size());
  static const PromptSlot empty{};
  for (int k : slots) {
    out += static_cast<char>(k);
    out += static_cast<char>(base ? 1 : 0);
    PutSlot(out, base ? base->Prompts[k] : empty);
    PutSlot(out, ours.Prompts[k]);
    PutSlot(out, theirs.Prompts[k]);
  }
  return out;
}

bool ReadConflictTrailer(std::string_view after, std::vector<SlotConflict>& conflicts) {
  conflicts.clear();
  if (after.substr(0, ConflictMark.size()) != ConflictMark || after.size() <= ConflictMark.size()) return false;
  after.remove_prefix(ConflictMark.size());
  const size_t n = static_cast<uint8_t>(after[0]);
  if (n == 0 || n > PromptCount || after.size() != 1 + n * EntrySize) return false;
  std::vector<SlotConflict> read;
  for (size_t i = 0; i < n; ++i) {
    const char* e = after.data() + 1 + i * EntrySize;
    SlotConflict c{};
    c.Slot = static_cast<uint8_t>(e[0]);
    if (c.Slot >= PromptCount || static_cast<uint8_t>(e[1]) > 1) return false;
    c.HasBase = e[1] == 1;
    std::memcpy(&c.Base, e + 2, sizeof(PromptSlot));
    std::memcpy(&c.Ours, e + 2 + sizeof(PromptSlot), sizeof(PromptSlot));
    std::memcpy(&c.Theirs, e + 2 + 2 * sizeof(PromptSlot), sizeof(PromptSlot));
    read.push_back(c);
  }
  conflicts = std::move(read);
  return true;
}
