// get and set against the built program: one prompt printed in the text format, and one
// stored by its item's type, through the store's lock, safe save and backup.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

// Item 1 an Int of 1 to 10, 2 a Boo, 3 a Time, 4 a Char, 5 an Attrib, 6 a Baud, 7 a Path,
// 8 an sstr, 9 an Int without limits; the rest lstr.
std::string TypedDefs() {
  // k is the item number, counted from 1, and not the slot number. The two differ for some items,
  // so the tests go through SlotOfItem to reach a prompt.
  return DefsText(80, [](int k) -> std::string {
    switch (k) {
      // The limits are part of the type's text; set reads them from here and repeats them when it
      // refuses a number.
      case 1: return "Int 1-10";
      case 2: return "Boo";
      case 3: return "Time";
      case 4: return "Char";
      case 5: return "Attrib";
      case 6: return "Baud";
      case 7: return "Path";
      case 8: return "sstr";
      case 9: return "Int";
      default: return "lstr";
    }
  });
}

// Board's constructor runs first, so this replaces the definitions it left and keeps its
// STRINGS.DAT.
struct TypedBoard : Board {
  TypedBoard() { WriteFile(*this / "VLM-STR.DAT", TypedDefs()); }
  // The text of item n's slot in STRINGS.DAT now.
  std::string Prompt(int n) const {
    // A slot is a length byte and 80 bytes of text, where leftovers of an older text may follow
    // the current one. Only the counted bytes are returned: a slot beginning \x03New gives "New",
    // whatever comes after. The cast keeps a length byte above 127 from becoming a negative char
    // and then a huge count.
    const std::string slot = SlotBytes(Strings(), SlotOfItem(n));
    return slot.substr(1, static_cast<unsigned char>(slot[0]));
  }
};

TEST(Get, PrintsThePromptAsOneQuotedLineOfTheTextFormat) {
  TypedBoard b;
  // A bell, a quote, a backslash, an e acute (0x82) and 0xFF: the format's escapes and glyphs.
  b.SetStrings(WithSlot(b.Strings(), SlotOfItem(12), "a\x07\"\\\x82\xFF"));
  RunResult r = b.Run({"get", "12"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "\"a\\x07\\\"\\\\\xC3\xA9\\xFF\"\n");
  r = b.Run({"get", "--raw", "12"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  // --raw gives the stored bytes without quotes, escapes or conversion to UTF-8, but still ends
  // them with a newline.
  EXPECT_EQ(r.Out, "a\x07\"\\\x82\xFF\n");
}

TEST(Get, AnItemThatIsNoneOfOneToEightyIsAUsageError) {
  TypedBoard b;
  // Both neighbours of the range, a word, a number with a letter behind it, nothing at all, and
  // 012: a leading zero is refused although item 12 exists.
  for (const char* item : {"0", "81", "x", "1x", "", "012"}) {
    SCOPED_TRACE(item);
    RunResult r = b.Run({"get", item});
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("vlmstr: get: no item "), std::string::npos) << r.Err;
  }
  // For a negative number, no item and two items only the exit code is pinned, not the wording.
  EXPECT_EQ(b.Run({"get", "-1"}).Code, 2);
  EXPECT_EQ(b.Run({"get"}).Code, 2);
  EXPECT_EQ(b.Run({"get", "1", "2"}).Code, 2);
}

// Code is 0 for a stored prompt, even one with a warning, 1 for a text the item does not take and
// 2 for a usage error.
struct SetWant {
  int Code;
  // Compared only when Code is 0; for a refusal the test checks that the whole file is unchanged,
  // so the field is left "".
  std::string Stored;  // item's slot text afterwards
  std::string Err;     // a part of standard error; "" for none at all
};
using SetCase = TableCase<std::vector<std::string>, SetWant>;

TEST(Set, StoresByTheItemsTypeOrRefusesInTheEditorsWords) {
  // Input is what follows "set" on the command line, and its first element must be the item
  // number, since the loop parses it. Stored is the text after conversion by type: " 7" becomes
  // "7", "no" becomes "No", "-$1F" becomes "-31", and the path loses its trailing backslash.
  // Length has two limits: beyond the editor's line a text is stored with a warning, beyond the
  // slot's 80 it is refused. Item 14 takes 50 characters without a warning, though its line holds
  // 49, because the text replaced has 70.
  const SetCase cases[] = {
      {"a text as UTF-8", {"12", "H\xC3\xA9llo \"x\" \\"}, {0, "H\x82llo \"x\" \\", ""}},
      {"a text with escapes", {"12", "--escaped", "\"a\\x07\\\"b\""}, {0, "a\x07\"b", ""}},
      {"escapes without quotes", {"12", "--escaped", "a\\x41"}, {0, "aA", ""}},
      {"raw bytes", {"12", "--raw", "\x82\x07"}, {0, "\x82\x07", ""}},
      {"an empty text", {"12", ""}, {0, "", ""}},
      {"80 characters", {"12", std::string(80, 'z')},
       {0, std::string(80, 'z'), "set: item 12: warning: 80 characters stored; the editor's line for a lstr item takes 49 (the slot holds 80)\n"}},
      {"longer than an sstr's line", {"8", std::string(16, 's')},
       {0, std::string(16, 's'), "set: item 8: warning: 16 characters stored; the editor's line for a sstr item takes 15 (the slot holds 80)\n"}},
      {"longer than the line, not than the text it replaces", {"14", std::string(50, 'y')}, {0, std::string(50, 'y'), ""}},
      {"a negative number", {"9", "-5"}, {0, "-5", ""}},
      {"a negative number in hexadecimal, options after it", {"9", "-$1F", "--escaped"}, {0, "-31", ""}},
      {"a negative number after --", {"9", "--", "-5"}, {0, "-5", ""}},
      {"a negative number out of range", {"1", "-5"}, {1, "", "set: item 1 takes a whole number from 1 to 10; nothing written\n"}},
      {"81 characters", {"12", std::string(81, 'z')}, {1, "", "a prompt of 81 characters; a prompt holds at most 80"}},
      {"a control character typed", {"12", "a\tb"}, {1, "", "a control character (U+0009); write it as \\x09"}},
      {"a broken escape", {"12", "--escaped", "a\\q"}, {1, "", "broken escape \\q"}},
      {"an Int", {"1", " 7"}, {0, "7", ""}},
      {"an Int out of range", {"1", "11"}, {1, "", "set: item 1 takes a whole number from 1 to 10; nothing written\n"}},
      {"an Int that is no number", {"1", "seven"},
       {1, "", "set: item 1 takes a whole number from 1 to 10; nothing written\n"}},
      {"a Boo", {"2", "no"}, {0, "No", ""}},
      {"a Boo neither", {"2", "perhaps"}, {1, "", "set: item 2 takes yes or no; nothing written\n"}},
      {"a Time", {"3", "11:45 PM"}, {0, "11:45 PM", ""}},
      {"a Time that does not parse", {"3", "25:00"},
       {1, "", "set: item 3 takes a time such as 9:30 AM or 11:05 PM, or nothing; nothing written\n"}},
      {"a Char", {"4", "Q"}, {0, "Q", ""}},
      {"a Char of two", {"4", "QQ"}, {1, "", "set: item 4 takes one character; nothing written\n"}},
      {"an Attrib", {"5", "12"}, {0, "12", ""}},
      {"an Attrib of 16", {"5", "16"}, {1, "", "set: item 5 takes a colour, a whole number from 0 to 15; nothing written\n"}},
      {"a Baud", {"6", "9600"}, {1, "", "set: item 6 is kept as it is: the editor does not change a Baud item; nothing written\n"}},
      {"a Path of no directory", {"7", "/no/such/dir\\"}, {0, "/no/such/dir", "set: item 7: no such directory yet; stored all the same\n"}},
      {"--escaped and --raw", {"12", "--raw", "--escaped", "x"}, {2, "", "exclude each other"}},
      {"no text", {"12"}, {2, "", "set: which text?"}},
      {"--default with a text", {"12", "--default", "x"}, {2, "", "--default takes no TEXT"}},
      {"item 81", {"81", "x"}, {2, "", "set: no item 81; the items are 1 to 80"}},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // A new board for each case: a STRINGS.BAK left by an earlier one would break the check that a
    // refusal makes no backup.
    TypedBoard b;
    // Item 14's slot holds 70 characters, as a longer default may; item 8's three.
    b.SetStrings(WithSlot(WithSlot(b.Strings(), SlotOfItem(14), std::string(70, 'x')), SlotOfItem(8), "abc"));
    const std::string before = b.Strings();
    // Item 81 has no slot, so 12 stands in for it; that case expects code 2 and never looks at a
    // stored prompt.
    const int item = std::stoi(c.Input[0]) <= 80 ? std::stoi(c.Input[0]) : 12;
    std::vector<std::string> args{"set"};
    args.insert(args.end(), c.Input.begin(), c.Input.end());
    RunResult r = b.Run(args);
    EXPECT_EQ(r.Code, c.Want.Code) << r.Err;
    // An empty Err demands silence, so an unexpected warning fails the case; otherwise a matching
    // part is enough.
    if (c.Want.Err.empty()) {
      EXPECT_EQ(r.Err, "");
    } else {
      EXPECT_NE(r.Err.find(c.Want.Err), std::string::npos) << r.Err;
    }
    // Worded for a shell and a screen reader.
    EXPECT_EQ(r.Err.find('*'), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("  "), std::string::npos) << r.Err;
    if (c.Want.Code == 0) {
      EXPECT_EQ(b.Prompt(item), c.Want.Stored);
      // A new case with code 0 must store something other than what the slot already holds, or the
      // program reports "unchanged" here instead.
      EXPECT_EQ(r.Out, "STRINGS.DAT: item " + std::to_string(item) + " set\n");
      EXPECT_EQ(ReadFile(b / "STRINGS.BAK"), before);
    } else {
      // A refusal comes before the save: neither the file nor a backup of it is written.
      EXPECT_EQ(b.Strings(), before);
      EXPECT_FALSE(std::filesystem::exists(b / "STRINGS.BAK"));
    }
  }
}

// What get writes, set --escaped takes back: every byte a slot can hold, the file as it was.
TEST(Set, EscapedTakesBackWhatGetWritesAndChangesNothing) {
  TypedBoard b;
  std::string awkward;
  for (int c = 0; c < 80; ++c) awkward += static_cast<char>(c * 3 + 7);  // controls, quotes, 0xF9, 0xFF ...
  b.SetStrings(WithSlot(b.Strings(), SlotOfItem(20), awkward));
  const std::string before = b.Strings();
  RunResult got = b.Run({"get", "20"});
  ASSERT_EQ(got.Code, 0) << got.Err;
  // With empty output, size() - 1 below would wrap around and pass an empty text to set.
  ASSERT_FALSE(got.Out.empty());
  // Only the newline get adds is cut off; the quotes and escapes stay, as --escaped reads them.
  RunResult set = b.Run({"set", "20", "--escaped", got.Out.substr(0, got.Out.size() - 1)});
  EXPECT_EQ(set.Code, 0) << set.Err;
  EXPECT_EQ(set.Out, "STRINGS.DAT: item 20 unchanged\n");
  EXPECT_EQ(b.Strings(), before);
}

TEST(Set, DefaultPutsTheBuiltInPromptBack) {
  TypedBoard b;
  const std::string fresh = b.Strings();
  // The prompt is changed first, so that --default has something to put back.
  ASSERT_EQ(b.Run({"set", "12", "Changed"}).Code, 0);
  ASSERT_EQ(b.Prompt(12), "Changed");
  RunResult r = b.Run({"set", "12", "--default"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(b.Prompt(12), "|11FILE_ID.DIZ |03Imported*|CR");
  // The option is taken before the item as well as after it. The prompt is the default already, so
  // this second call finds nothing to change.
  r = b.Run({"set", "--default", "12"});
  EXPECT_EQ(r.Out, "STRINGS.DAT: item 12 unchanged\n");
}

TEST(Set, ABoardWithoutStringsIsCreatedFromTheDefaults) {
  Board b(false);
  WriteFile(b / "VLM-STR.DAT", TypedDefs());
  RunResult r = b.Run({"set", "12", "New"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: created from the defaults; item 12 set\n");
  // Four bytes are enough: the length 3 and the text. What follows them in the slot is not pinned
  // here.
  EXPECT_EQ(SlotBytes(b.Strings(), SlotOfItem(12)).substr(0, 4), "\x03New");
}

}  // namespace

namespace {

// A backup that cannot be written stops set as it stops import; --no-backup saves without it.
TEST(Set, ABackupThatCannotBeWrittenStopsTheSaveUnlessToldSo) {
  TypedBoard b;
  const std::string before = b.Strings();
  // A directory in the backup's place makes writing it fail for root too, which a file without
  // write permission would not.
  ASSERT_EQ(::mkdir((b / "STRINGS.BAK").c_str(), 0755), 0);
  RunResult r = b.Run({"set", "12", "Kept"});
  EXPECT_EQ(r.Code, 9);
  EXPECT_EQ(r.Err, "vlmstr: Cannot write STRINGS.BAK: Is a directory; nothing written (--no-backup saves without it)\n");
  EXPECT_EQ(b.Strings(), before);
  // The directory is still there, so this save can succeed only by leaving the backup out. The
  // option may stand between the item and the text.
  r = b.Run({"set", "12", "--no-backup", "Kept"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(b.Prompt(12), "Kept");
}

}  // namespace
