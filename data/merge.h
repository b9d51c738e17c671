// A three-way merge of two STRINGS.DAT records that grew from one base, prompt by prompt,
// as git needs it from a merge driver. Prompts are compared as texts (length and
// characters); the bytes behind a slot's length take no part.
//   - changed on one side only: that side's;
//   - changed alike on both sides, or on neither: ours;
//   - changed differently on both sides: a conflict, and the result keeps ours.
// Without a base (git gives an empty one when both branches added the file) prompts
// alike on both sides are taken and every other one is a conflict.
// Each slot of the result is one side's slot whole, the 80 bytes behind its length too:
// theirs where theirs is taken, ours everywhere else, so merging a record with itself
// gives it back byte for byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/strings_file.h"

// What the merge did with one slot.
enum class SlotMerge : uint8_t {
  Same,      // the prompt is the same on both sides (changed alike, or not at all): ours
  Ours,      // changed on our side only: ours
  Theirs,    // changed on their side only: theirs
  Conflict,  // changed differently on both sides (or differing, without a base): ours
};

struct MergeResult {
  StringsRecord Record;              // the merged record, with ours's version
  SlotMerge Slots[PromptCount];      // what each slot got
  std::vector<int> ConflictSlots;    // the conflicting slots, in slot order
};

// Merges ours and theirs from base (null for none). False, leaving result alone, when
// the three records are not of one version (the version bytes differ).
bool MergeStrings(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                  MergeResult& result);

// What a merge that met conflicts leaves after the record, for the work tree's file
// during the conflict: the three sides of each conflicting slot, so that a look at the
// file (export, git diff through the textconv) shows them. The editor reads the record
// and ignores what follows; a save drops it. Layout: ConflictMark, a count byte N (1 to
// 80), then N entries of the slot number, a byte 1 when there is a base (else 0), and the
// base, ours and theirs slots whole (81 bytes each).
inline constexpr std::string_view ConflictMark = "\r\n\x1Avlmstr merge conflicts\r\n";

struct SlotConflict {
  int Slot;         // the prompt slot
  bool HasBase;     // both sides added the file: no base
  PromptSlot Base;  // the three sides' slots, whole
  PromptSlot Ours;
  PromptSlot Theirs;
};

// The bytes that follow the record for the merge's conflicts (none without a conflict).
std::string ConflictTrailer(const StringsRecord* base, const StringsRecord& ours, const StringsRecord& theirs,
                            const std::vector<int>& slots);
// Reads the bytes after a record: true with the conflicts when they are exactly such a
// trailer, false (conflicts empty) for anything else.
bool ReadConflictTrailer(std::string_view after, std::vector<SlotConflict>& conflicts);

// The conflicts a merge left after the record of the file at path: none when it holds no
// such bytes (or cannot be read).
std::vector<SlotConflict> FileConflicts(const std::string& path);
// Their items in item order, as words: "item 1", "items 1, 5".
std::string ConflictItemWords(const std::vector<SlotConflict>& conflicts);
// The editor's and the line mode's word on opening such a file, one line of at most 76
// columns: our side is what they show, resolve takes a side for each.
std::string ConflictNotice(const std::vector<SlotConflict>& conflicts);

// One conflicting item as resolve offers it, and the side taken for it.
enum class TakenSide : uint8_t { None, Ours, Theirs, Base };
struct ItemConflict {
  int Item;          // the item number
  std::string Name;  // its name from the definitions, code page 437; empty when none
  bool HasBase;      // both sides added the file: no base
  PromptSlot Base;   // the three sides' slots, whole
  PromptSlot Ours;
  PromptSlot Theirs;
  TakenSide Taken;   // the side taken, None until one is
};
