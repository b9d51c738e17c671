// The three-way merge on records made from any bytes: a base, and two sides that edit
// some of its slots (now and then the same edit on both). Oracles:
//  - a record merged with itself is itself, byte for byte;
//  - merging with a side that did not change gives the other side: ours byte for byte,
//    theirs text for text (slots whose text theirs did not change stay ours);
//  - in any merge each slot is one side's slot whole; a conflict is exactly a slot that
//    both sides changed differently (without a base: where they differ); the result has
//    ours's text where theirs did not change it, or on a conflict, and theirs's otherwise;
//  - swapping the sides swaps nothing but the conflicting slots' texts;
//  - records of two versions are refused.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/merge.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Bytes {
  const uint8_t* Data;
  size_t Size;
  size_t Next = 0;
  uint8_t Take() { return Data[Next++ % Size]; }
};

void Edit(StringsRecord& r, Bytes& in, const StringsRecord* copyFrom) {
  for (int n = in.Take() % 12; n > 0; --n) {
    const int k = in.Take() % PromptCount;
    if (copyFrom && in.Take() % 3 == 0) {
      std::memcpy(&r.Prompts[k], &copyFrom->Prompts[k], sizeof(PromptSlot));
      continue;
    }
    // A new text, or the old one with other bytes behind it, or a length byte over 80.
    const uint8_t how = in.Take() % 4;
    if (how == 0) {
      for (uint8_t& b : r.Prompts[k].Chars) b = in.Take();
    } else if (how == 1) {
      r.Prompts[k].Len = static_cast<uint8_t>(81 + in.Take() % 175);
    } else {
      std::string text;
      for (int m = in.Take() % 81; m > 0; --m) text += static_cast<char>(in.Take() % (how == 2 ? 3 : 256));
      r.Prompts[k].Assign(text);
    }
  }
}

bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

void CheckMerge(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs) {
  MergeResult r;
  FUZZ_CHECK(MergeStrings(base, ours, theirs, r));
  FUZZ_CHECK(SameBytes(r.Record.Version, ours.Version, sizeof ours.Version));
  std::vector<int> conflicts;
  for (int k = 0; k < PromptCount; ++k) {
    const std::string_view o = ours.Prompts[k].View(), t = theirs.Prompts[k].View();
    const bool ourChange = !base || base->Prompts[k].View() != o;
    const bool theirChange = !base || base->Prompts[k].View() != t;
    const bool conflict = ourChange && theirChange && o != t;
    if (conflict) conflicts.push_back(k);
    FUZZ_CHECK((r.Slots[k] == SlotMerge::Conflict) == conflict);
    const bool takeTheirs = !conflict && theirChange && o != t;
    FUZZ_CHECK((r.Slots[k] == SlotMerge::Theirs) == takeTheirs);
    const PromptSlot& want = takeTheirs ? theirs.Prompts[k] : ours.Prompts[k];
    FUZZ_CHECK(SameBytes(&r.Record.Prompts[k], &want, sizeof want));
  }
  FUZZ_CHECK(r.ConflictSlots == conflicts);

  MergeResult swapped;
  FUZZ_CHECK(MergeStrings(base, theirs, ours, swapped));
  FUZZ_CHECK(swapped.ConflictSlots == r.ConflictSlots);
  for (int k = 0; k < PromptCount; ++k)
    if (r.Slots[k] != SlotMerge::Conflict) FUZZ_CHECK(swapped.Record.Prompts[k].View() == r.Record.Prompts[k].View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Bytes in{data, size};
  StringsRecord base;
  auto* raw = reinterpret_cast<uint8_t*>(&base);
  for (size_t i = 0; i < sizeof base; ++i) raw[i] = in.Take();
  if (in.Take() % 2) std::memcpy(base.Version, CurrentVersion, sizeof base.Version);
  StringsRecord ours = base, theirs = base;
  Edit(ours, in, nullptr);
  Edit(theirs, in, &ours);

  MergeResult r;
  FUZZ_CHECK(MergeStrings(&base, base, base, r));
  FUZZ_CHECK(SameBytes(&r.Record, &base, sizeof base));
  FUZZ_CHECK(MergeStrings(&base, ours, base, r));
  FUZZ_CHECK(SameBytes(&r.Record, &ours, sizeof ours) && r.ConflictSlots.empty());
  FUZZ_CHECK(MergeStrings(&base, base, theirs, r));
  FUZZ_CHECK(r.ConflictSlots.empty());
  for (int k = 0; k < PromptCount; ++k) FUZZ_CHECK(r.Record.Prompts[k].View() == theirs.Prompts[k].View());

  CheckMerge(&base, ours, theirs);
  CheckMerge(nullptr, ours, theirs);

  StringsRecord other = theirs;
  other.Version[in.Take() % 6] ^= static_cast<uint8_t>(1 + in.Take() % 255);
  FUZZ_CHECK(!MergeStrings(&base, ours, other, r));
  FUZZ_CHECK(!MergeStrings(&other, ours, theirs, r));
  return 0;
}
