// Values checked by the item's type, as the set command and the line mode store them.
#include <gtest/gtest.h>

#include <string>

#include "data/changes.h"
#include "data/itemdefs.h"
#include "data/typedvalue.h"
#include "data/undo.h"
#include "tests/support/table_case.h"

namespace {

// One row's input. Stored is put in the slot before the check and Text is the value offered, so a
// row can test what happens when the two are equal.
struct Given {
  ItemType Type;
  int16_t Min, Max;  // of an Int item
  std::string Stored;
  std::string Text;
};
// Message and Store are compared for each row, Text only when Store is true, so the refused rows
// leave it empty.
struct Wanted {
  bool Store;
  std::string Text;     // stored when Store
  std::string Message;  // the refusal; empty when none
};
using ValueCase = TableCase<Given, Wanted>;

// Expected for a tail, an empty text and 32768. The last of these shows that a number beyond 16
// bits gets this message and not the range one, even where the item allows -32767 to 32767.
const std::string NoNumber = "Invalid number*  A number must be from -32767 to 32767.";
const std::string OutOfRange = "Range error*  Must be within the above limits*  ";

TEST(WholeValues, AreCheckedAndStoredByTheItemsType) {
  // Accepted numbers are stored in decimal form: " 7" becomes "7", and "$1F" becomes 1 x 16 + 15 =
  // "31". In the last row "007" equals the stored text, so neither a store nor a message is
  // expected, although the number itself is within range.
  const ValueCase cases[] = {
      {"an Int as its number", {ItemType::Int, 1, 10, "3", " 7"}, {true, "7", ""}},
      {"an Int in hexadecimal", {ItemType::Int, 1, 100, "3", "$1F"}, {true, "31", ""}},
      {"an Int above its range", {ItemType::Int, 1, 10, "3", "11"}, {false, "", OutOfRange}},
      {"an Int below its range", {ItemType::Int, 1, 10, "3", "0"}, {false, "", OutOfRange}},
      {"an Int with a tail", {ItemType::Int, 1, 10, "3", "5x"}, {false, "", NoNumber}},
      {"an Int past 16 bits", {ItemType::Int, -32767, 32767, "3", "32768"}, {false, "", NoNumber}},
      {"an empty Int", {ItemType::Int, 1, 10, "3", ""}, {false, "", NoNumber}},
      {"a Boo yes", {ItemType::Boo, 0, 0, "No", "yes"}, {true, "Yes", ""}},
      {"a Boo N", {ItemType::Boo, 0, 0, "Yes", "N"}, {true, "No", ""}},
      {"a Boo of another word", {ItemType::Boo, 0, 0, "Yes", "maybe"}, {false, "", "Yes or No*  "}},
      {"a Time", {ItemType::Time, 0, 0, "", "9:30 am"}, {true, "9:30 am", ""}},
      {"a Time of two hour digits", {ItemType::Time, 0, 0, "", "12:05 PM"}, {true, "12:05 PM", ""}},
      {"a Time past 12", {ItemType::Time, 0, 0, "", "13:05 PM"},
       {false, "", "Invalid time*  A time is written as 9:30 AM or 11:05 PM."}},
      {"a Time without AM or PM", {ItemType::Time, 0, 0, "", "9:30"},
       {false, "", "Invalid time*  A time is written as 9:30 AM or 11:05 PM."}},
      {"a Time emptied", {ItemType::Time, 0, 0, "9:30 AM", ""}, {true, "", ""}},
      {"a Char", {ItemType::Char, 0, 0, "Y", "Q"}, {true, "Q", ""}},
      {"a Char of two", {ItemType::Char, 0, 0, "Y", "QZ"}, {false, "", "One character*  "}},
      {"an Attrib", {ItemType::Attrib, 0, 0, "7", "15"}, {true, "15", ""}},
      {"an Attrib past 15", {ItemType::Attrib, 0, 0, "7", "16"},
       {false, "", "Invalid colour*  A colour is a number from 0 to 15."}},
      {"a Path loses its backslash", {ItemType::Path, 0, 0, "", "/tmp\\"}, {true, "/tmp", ""}},
      {"a Baud is kept", {ItemType::Baud, 0, 0, "2400", "9600"},
       {false, "", "Kept as it is*  The editor does not change this item."}},
      {"a text as given, N too", {ItemType::sstr, 0, 0, "Hi", "N"}, {true, "N", ""}},
      {"a text emptied", {ItemType::lstr, 0, 0, "Hi", ""}, {true, "", ""}},
      {"81 characters", {ItemType::lstr, 0, 0, "Hi", std::string(81, 'x')},
       {false, "", "a prompt of 81 characters; a prompt holds at most 80"}},
      {"the stored text is no change", {ItemType::Int, 1, 10, "007", "007"}, {false, "", ""}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PromptSlot slot{};
    slot.Assign(c.Input.Stored);
    // The table is global, so the whole entry is reset before its fields are set; otherwise a row
    // could inherit what an earlier one left there.
    ItemTable[1] = ItemDef{};
    ItemTable[1].Type = c.Input.Type;
    ItemTable[1].Min = c.Input.Min;
    ItemTable[1].Max = c.Input.Max;
    ItemTable[1].Target = &slot;
    const TypedValue v = CheckWholeValue(1, c.Input.Text);
    EXPECT_EQ(v.Message, c.Want.Message);
    EXPECT_EQ(v.Store, c.Want.Store);
    if (c.Want.Store) {
      EXPECT_EQ(v.Text, c.Want.Text);
    }
  }
  // The entry still points at the slot of the last pass, whose lifetime ended with the loop body,
  // so it must not stay in the table for later tests.
  ItemTable[1] = ItemDef{};
}

// Unlike the refusals above, a missing directory leaves Store true and is reported through Note.
// The root directory exists, so it gets no note.
TEST(WholeValues, APathThatNamesNoDirectoryIsStoredWithANote) {
  PromptSlot slot{};
  ItemTable[1] = ItemDef{};
  ItemTable[1].Type = ItemType::Path;
  ItemTable[1].Target = &slot;
  const TypedValue missing = CheckWholeValue(1, "/no/such/dir/here");
  EXPECT_TRUE(missing.Store);
  EXPECT_EQ(missing.Note, "Path doesn't exist*  ");
  EXPECT_EQ(CheckWholeValue(1, "/").Note, "");
  ItemTable[1] = ItemDef{};
}

// The comparison with another record, as a reference board needs it, and undo back to it.
TEST(Changes, AgainstAnyRecordAndUndoneBackToIt) {
  // The record has to exist before the next line dereferences Strings.
  AllocStringsRecord();
  FillDefaultStrings(*Strings);
  const int32_t savedCount = ItemCount;
  ItemCount = RequiredItems;
  // Each item's target is its prompt inside the shared record, so that texts stored through the
  // items can be compared with the copy taken next.
  for (int k = 1; k <= RequiredItems; ++k) ItemTable[k].Target = &Strings->Prompts[SlotOfItem(k)];
  // A copy by value, taken before the edits; a pointer to Strings would compare the record with
  // itself.
  const StringsRecord reference = *Strings;
  ResetUndo();
  // Item 12 is stored before item 3 on purpose: the list of changes must come back in item order,
  // 3 then 12, while undo must go from the newest change to the oldest.
  StoreItemText(12, "Hello");
  StoreItemText(3, "There");
  EXPECT_EQ(ChangedItems(&reference), (std::vector<int16_t>{3, 12}));
  EXPECT_EQ(ChangedItems(nullptr), (std::vector<int16_t>{3, 12}));
  EXPECT_EQ(UndoSlotChange(), 3);
  EXPECT_EQ(UndoSlotChange(), 12);
  // With both changes taken back, undo answers 0, which is no item number since items count from
  // 1.
  EXPECT_EQ(UndoSlotChange(), 0);
  EXPECT_TRUE(ChangedItems(&reference).empty());
  // Table and count are global, so both are put back for the tests that follow.
  for (int k = 1; k <= RequiredItems; ++k) ItemTable[k] = ItemDef{};
  ItemCount = savedCount;
}

}  // namespace
