// The three-way merge of two records: each way a prompt can have changed, the bytes
// behind the texts, a missing base, and records of two versions.
#include "data/merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/support/table_case.h"

namespace {

// A record of the current version whose slots hold text(k), filler behind each text.
StringsRecord Record(const std::map<int, std::string>& slots, uint8_t filler = 0) {
  // The filler goes in first so that it stays behind whatever Assign leaves unwritten. Two records
  // with equal texts can then still differ in their bytes, which is how the tests tell which side
  // a slot was copied from.
  StringsRecord r;
  std::memset(&r, filler, sizeof r);
  // This has to follow the memset, which would otherwise overwrite the version with filler.
  std::memcpy(r.Version, CurrentVersion, sizeof r.Version);
  for (int k = 0; k < PromptCount; ++k) {
    auto it = slots.find(k);
    // An unlisted slot gets the same text in each record, "slot 4" for slot 4, so it counts as
    // unchanged and a test has to list only the slots it is about.
    r.Prompts[k].Assign(it == slots.end() ? "slot " + std::to_string(k) : it->second);
  }
  return r;
}

// Stricter than comparing the texts: the bytes behind each text count too.
bool SameBytes(const StringsRecord& a, const StringsRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A null Base and an empty one are different cases: null means that the merge gets no base record,
// "" would mean a base whose slot is empty.
struct Sides {
  const char* Base;  // nullptr: no base
  const char* Ours;
  const char* Theirs;
};
struct Outcome {
  const char* Text;
  SlotMerge Got;
};
using MergeCase = TableCase<Sides, Outcome>;

TEST(Merge, EachWayAPromptChangedDecidesItsSlot) {
  const MergeCase cases[] = {
      {"changed nowhere", {"a", "a", "a"}, {"a", SlotMerge::Same}},
      {"changed by us", {"a", "ours", "a"}, {"ours", SlotMerge::Ours}},
      {"changed by them", {"a", "a", "theirs"}, {"theirs", SlotMerge::Theirs}},
      {"changed alike", {"a", "new", "new"}, {"new", SlotMerge::Same}},
      {"changed two ways", {"a", "ours", "theirs"}, {"ours", SlotMerge::Conflict}},
      {"emptied by them", {"a", "a", ""}, {"", SlotMerge::Theirs}},
      {"case counts", {"a", "A", "a"}, {"A", SlotMerge::Ours}},
      {"a blank counts", {"a", "a", "a "}, {"a ", SlotMerge::Theirs}},
      {"no base: alike", {nullptr, "x", "x"}, {"x", SlotMerge::Same}},
      {"no base: different", {nullptr, "x", "y"}, {"x", SlotMerge::Conflict}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // The record is built even when there is no base, with "" because a std::string cannot be made
    // from a null pointer. It is then left unused, as the call below passes nullptr instead.
    const StringsRecord base = Record({{7, c.Input.Base ? c.Input.Base : ""}});
    const StringsRecord ours = Record({{7, c.Input.Ours}}), theirs = Record({{7, c.Input.Theirs}});
    MergeResult result;
    ASSERT_TRUE(MergeStrings(c.Input.Base ? &base : nullptr, ours, theirs, result));
    EXPECT_EQ(result.Record.Prompts[7].Str(), c.Want.Text);
    EXPECT_EQ(result.Slots[7], c.Want.Got);
    // The list must agree with the slot's own verdict: exactly slot 7 on a conflict, otherwise
    // empty.
    EXPECT_EQ(result.ConflictSlots, c.Want.Got == SlotMerge::Conflict ? std::vector<int>{7} : std::vector<int>{});
    // The other slots hold equal texts on both sides, so they stay Same even without a base.
    for (int k = 0; k < PromptCount; ++k) {
      if (k == 7) continue;
      EXPECT_EQ(result.Slots[k], SlotMerge::Same) << k;
    }
  }
}

TEST(Merge, SlotsComeWholeFromOneSideSoARecordMergedWithItselfIsItself) {
  // Different bytes behind the same texts on each side.
  const StringsRecord base = Record({}, 0x11), ours = Record({{3, "ours"}}, 0x22),
                      theirs = Record({{5, "theirs"}, {6, "x"}}, 0x33);
  MergeResult result;
  // With one record in all three places, the result must repeat its 0x22 filler as well as its
  // texts.
  ASSERT_TRUE(MergeStrings(&ours, ours, ours, result));
  EXPECT_TRUE(SameBytes(result.Record, ours));
  ASSERT_TRUE(MergeStrings(&base, ours, theirs, result));
  // Slots 5 and 6 are theirs, filler and all; every other slot is ours.
  for (int k = 0; k < PromptCount; ++k) {
    // Slot 0 reads "slot 0" in all three records, but its filler is 0x11, 0x22 or 0x33. Comparing
    // bytes therefore shows that an unchanged slot comes from ours, not from the base or theirs.
    const PromptSlot& want = k == 5 || k == 6 ? theirs.Prompts[k] : ours.Prompts[k];
    EXPECT_EQ(std::memcmp(&result.Record.Prompts[k], &want, sizeof want), 0) << "slot " << k;
  }
  EXPECT_EQ(result.ConflictSlots, std::vector<int>{});
  EXPECT_EQ(result.Slots[3], SlotMerge::Ours);
  EXPECT_EQ(result.Slots[5], SlotMerge::Theirs);
}

TEST(Merge, ConflictsAreListedInSlotOrderAndKeepOurs) {
  const StringsRecord base = Record({});
  // Slots 0 and 79 differ on both sides and conflict. Slot 42 changed alike, slot 10 only here and
  // slot 11 only in theirs, so those three must stay off the conflict list.
  const StringsRecord ours = Record({{79, "o79"}, {0, "o0"}, {42, "same"}, {10, "o10"}});
  const StringsRecord theirs = Record({{79, "t79"}, {0, "t0"}, {42, "same"}, {11, "t11"}});
  MergeResult result;
  ASSERT_TRUE(MergeStrings(&base, ours, theirs, result));
  EXPECT_EQ(result.ConflictSlots, (std::vector<int>{0, 79}));
  EXPECT_EQ(result.Record.Prompts[0].Str(), "o0");
  EXPECT_EQ(result.Record.Prompts[79].Str(), "o79");
  EXPECT_EQ(result.Record.Prompts[10].Str(), "o10");
  EXPECT_EQ(result.Record.Prompts[11].Str(), "t11");
  EXPECT_EQ(result.Record.Prompts[42].Str(), "same");
}

TEST(Merge, TextsAreReadAsTheEditorReadsThem) {
  // A length byte over 80 reads as 80: the same text as a slot of length 80.
  StringsRecord base = Record({{2, std::string(80, 'a')}}), ours = base, theirs = Record({{2, "new"}});
  // Only the length byte changes; the 80 letters copied from base stay. If 200 were taken as it
  // stands, ours would count as edited and slot 2 would be a conflict instead of Theirs.
  ours.Prompts[2].Len = 200;
  MergeResult result;
  ASSERT_TRUE(MergeStrings(&base, ours, theirs, result));
  EXPECT_EQ(result.Slots[2], SlotMerge::Theirs);
  EXPECT_EQ(result.Record.Prompts[2].Str(), "new");
}

TEST(Merge, RecordsOfTwoVersionsAreNotMerged) {
  const StringsRecord good = Record({});
  StringsRecord other = good;
  other.Version[1] = 0x67;
  MergeResult result;
  // The pattern makes a stray write to the record visible after the refused merges. Only Record is
  // filled, since overwriting the vector beside it would corrupt that object.
  std::memset(&result.Record, 0x5A, sizeof result.Record);
  const StringsRecord untouched = result.Record;
  // The odd version is tried as theirs, ours and base in turn, then without a base, so each
  // pairing has to be compared.
  EXPECT_FALSE(MergeStrings(&good, good, other, result));
  EXPECT_FALSE(MergeStrings(&good, other, good, result));
  EXPECT_FALSE(MergeStrings(&other, good, good, result));
  EXPECT_FALSE(MergeStrings(nullptr, good, other, result));
  EXPECT_TRUE(SameBytes(result.Record, untouched));
  // Two records that share the other version do merge: the versions have to match each other, not
  // the current one.
  EXPECT_TRUE(MergeStrings(nullptr, other, other, result));
}

}  // namespace
