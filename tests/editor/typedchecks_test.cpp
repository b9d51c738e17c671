// The Int range and number checks, the Time forms, Path checking and creation, and
// the colour picker.
#include <sys/stat.h>

#include "data/strings_file.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// Runs one item of a chosen type through the editor. RunItem writes both files before it runs the
// script, because start-up is where they are read. A script may stop in the middle of an input,
// which lets a test look at a message or box that is still standing.
struct TypedRun : EditorRun {
  // Item 1 (slot 0) of the given type line holding value; runs the script.
  int RunItem(const std::string& typeLine, const std::string& value, const std::string& script) {
    Restart();
    UseDefinitions(DefinitionsText({{1, {"Typed", "Help", typeLine}}}));
    UseStrings(StringsBytes({{0, value}}));
    return Run(script);
  }
  // Reads the record in memory, so it shows what the editor stored without a save; the scripts
  // here don't press F10.
  std::string Value() { return Strings->Prompts[0].Str(); }
};

TEST_F(TypedRun, IntRangeStandsOnTheMessageRowWhileTheNumberIsTyped) {
  // A number alone is both limits, so 7 means 7 to 7. A dash with nothing on one side leaves that
  // side open: -100 sets just a maximum, 5- just a minimum.
  struct Case {
    const char* TypeLine;
    const char* Message;
  } cases[] = {{"Int", "No range limitation."},
               {"Int -100", "Maximum value: 100"},
               {"Int 5-", "Minimum value: 5"},
               {"Int 1-10", "Valid values range from 1 to 10"},
               {"Int 7", "Valid values range from 7 to 7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.TypeLine);
    EXPECT_EQ(RunItem(c.TypeLine, "3", "{Enter}4"), WaitingForKey);
    EXPECT_EQ(MessageRow(), c.Message);
    EXPECT_EQ(CellAttr(1, 22), 8);
    EXPECT_EQ(CellsText(2, 30, 31), "4 ") << "the number is typed at the value column";
  }
}

TEST_F(TypedRun, IntInputIsCheckedAsANumberAndAgainstTheLimits) {
  const std::string invalid = "Invalid number*  A number must be from -32767 to 32767.";
  const std::string range = "Range error*  Must be within the above limits*  ";
  // The text must be a number before the limits count, so 7a under 1-10 gives the first message,
  // not the second. What is stored is the number written anew: "  7" becomes 7, +9 becomes 9 and
  // $A, hexadecimal, becomes 10. Blanks are taken in front but not behind. -32768 is refused, so
  // the range is the same on both sides of zero.
  struct Case {
    const char* TypeLine;
    const char* Input;
    std::string Message;  // empty: stored without a message
    const char* After;
  } cases[] = {
      {"Int", "32767", "", "32767"},     {"Int", "-32767", "", "-32767"}, {"Int", "32768", invalid, "3"},
      {"Int", "-32768", invalid, "3"},   {"Int", "999999", invalid, "3"}, {"Int", "abc", invalid, "3"},
      {"Int 1-10", "11", range, "3"},    {"Int 1-10", "0", range, "3"},   {"Int 1-10", "  7", "", "7"},
      {"Int 1-10", "7 ", invalid, "3"},  {"Int 1-10", "7a", invalid, "3"}, {"Int 1-10", "$A", "", "10"},
      {"Int 1-10", "+9", "", "9"},       {"Int -100", "-50", "", "-50"},   {"Int -100", "101", range, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.TypeLine) + " [" + c.Input + "]");
    EXPECT_EQ(RunItem(c.TypeLine, "3", std::string("{Enter}") + c.Input + "{Enter}"), WaitingForKey);
    EXPECT_EQ(Value(), c.After);
    if (c.Message.empty()) {
      EXPECT_EQ(MessageRow(), "");
      continue;
    }
    // Waiting for the key: the message in 8, then "Press any key..." in 15.
    EXPECT_EQ(MessageRow(), c.Message + "Press any key...");
    EXPECT_EQ(CellAttr(1, 22), 8);
    // The message starts in column 1, so the prompt begins at 1 + its length: the invalid message
    // has 55 characters, which puts the prompt at column 56.
    EXPECT_EQ(CellAttr(1 + c.Message.size(), 22), 15);
  }
}

TEST_F(TypedRun, KeyAfterAnIntMessageIsTakenAndNotPassedOn) {
  EXPECT_EQ(RunItem("Int 1-10", "3", "{Enter}11{Enter}{Down}"), WaitingForKey);
  EXPECT_EQ(CellAttr(5, 2), 63) << "the Down went to the message, not to the list";
  EXPECT_EQ(MessageRow(), "");
  EXPECT_EQ(Value(), "3");
  EXPECT_EQ(ValueAt(2), "3") << "nothing of the refused input is left on the row";
}

TEST_F(TypedRun, TimeAcceptsTwelveHourFormsOnly) {
  // The hour goes up to 12 with or without a leading zero, the minutes need two digits up to 59,
  // and a blank stands before AM or PM. An accepted time is stored as typed, capitals or not. N or
  // n empties the slot.
  struct Case {
    const char* Input;
    const char* After;
  } cases[] = {
      {"9:30 PM", "9:30 PM"},   {"12:00 am", "12:00 am"}, {"09:30 pM", "09:30 pM"}, {"0:00 AM", "0:00 AM"},
      {"13:00 PM", "old"},      {"19:00 AM", "old"},      {"9:60 PM", "old"},       {"09:30PM", "old"},
      {"9:30 P.M.", "old"},     {"9:30 PX", "old"},       {"9.30 PM", "old"},       {"N", ""},
      {"n", ""},                {"x", "old"},             {"12:3 PM", "old"},       {"1:30 QM", "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(RunItem("Time", "old", std::string("{Enter}") + c.Input + "{Enter}"), WaitingForKey);
    EXPECT_EQ(Value(), c.After);
    EXPECT_EQ(MessageRow(), "") << "a refused time is not reported";
  }
}

struct PathCase {
  const char* What;
  std::string Stored;
  std::string Typed;       // after {Enter}
  std::string Answer;      // typed at the question, then {Enter}; "-" when no question is expected
  std::string After;       // the slot afterwards
  bool Exists;             // the directory exists afterwards
  std::string Message;     // on the message row at the end ("" none)
};

TEST_F(TypedRun, PathIsStoredCheckedAndCreatedOnRequest) {
  const std::string base = Dir.Path;
  ASSERT_EQ(::mkdir((base + "/have").c_str(), 0755), 0);
  const std::string failed = "Error creating directory*  Press any key...";
  // Directories stay from case to case, so each case that may create one has a name of its own.
  // The path is stored whatever the answer, even when creation fails. The missing parent case
  // fails because /no isn't there and is not created on the way.
  const PathCase cases[] = {
      {"existing, trailing backslash", "", base + "/have\\", "-", base + "/have", true, ""},
      {"missing, yes", "", base + "/new1", "y", base + "/new1", true, ""},
      {"missing, Yes", "", base + "/new2", "Yes", base + "/new2", true, ""},
      {"missing, empty answer", "", base + "/new3", "", base + "/new3", false, ""},
      {"missing, no", "", base + "/new4", "no", base + "/new4", false, ""},
      {"missing parent", "", base + "/no/such", "y", base + "/no/such", false, failed},
      {"empty line checks the stored path", base + "/new5", "", "y", base + "/new5", true, ""},
      {"relative path", "", "rel", "y", "rel", true, ""},
      {"N clears", base + "/have", "N", "-", "", true, ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string script = "{Enter}" + c.Typed + "{Enter}";
    // A dash means that no question is expected and no keys are sent for it; an empty Answer still
    // sends an Enter.
    if (c.Answer != "-") script += c.Answer + "{Enter}";
    EXPECT_EQ(RunItem("Path", c.Stored, script), WaitingForKey);
    EXPECT_EQ(Value(), c.After);
    struct stat st;
    // After N the slot is empty, so the check goes to /have instead: clearing the path must leave
    // its directory in place.
    std::string made = c.After.empty() ? base + "/have" : c.After;
    if (made[0] != '/') made = base + "/" + made;
    EXPECT_EQ(::stat(made.c_str(), &st) == 0 && S_ISDIR(st.st_mode), c.Exists);
    EXPECT_EQ(MessageRow(), c.Message);
  }
}

TEST_F(TypedRun, MissingPathAsksWhetherToCreateIt) {
  EXPECT_EQ(RunItem("Path", "", "{Enter}" + Dir.Path + "/missing{Enter}Y"), WaitingForKey);
  const std::string question = "Path doesn't exist*  Create it now? ";
  EXPECT_EQ(CellsText(22, 1, question.size() + 1), question + "Y");
  EXPECT_EQ(CellAttr(1, 22), 8);
  EXPECT_EQ(CellAttr(1 + 21, 22), 15);
}

TEST_F(TypedRun, ColourPickerChoosesOneOfSixteenColours) {
  // The picker starts at colour 0 whatever is stored, so Enter alone turns 07 into 0. Steps wrap
  // around: Left from 0 gives 15, and 16 Rights or 7 * 16 = 112 blanks end at 0 again. Scan3 goes
  // forward and Scan2 back, so 3 - 1 = 2.
  struct Case {
    std::string Script;
    const char* After;
  } cases[] = {
      {"{Enter}{Enter}", "0"},
      {"{Enter}{Left}{Enter}", "15"},
      {"{Enter}{Right}{Right}{Enter}", "2"},
      {"{Enter}{Scan3}{Scan3}{Scan3}{Scan2}{Enter}", "2"},
      {"{Enter}" + std::string(16 * 7, ' ') + "{Enter}", "0"},
      {"{Enter}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}"
       "{Right}{Right}{Enter}",
       "0"},
      {"{Enter}{Right}{Esc}", "07"},
      {"x{Left}{Enter}", "15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    EXPECT_EQ(RunItem("Attrib", "07", c.Script), WaitingForKey);
    EXPECT_EQ(Value(), c.After);
    EXPECT_EQ(WindowStack.Depth, 2) << "the box is closed";
  }
}

TEST_F(TypedRun, ColourPickerBoxShowsTheColoursAndTheSelection) {
  // Four Rights and a Left from colour 0 select colour 3, which puts the marker in column 27 + 3 =
  // 30, one row above the colour blocks.
  EXPECT_EQ(RunItem("Attrib", "7", "{Enter}{Right}{Right}{Right}{Right}{Left}"), WaitingForKey);
  EXPECT_EQ(CellChar(17, 8), 0xDA);
  EXPECT_EQ(CellAttr(17, 8), 15);
  EXPECT_EQ(CellsText(9, 22, 38), "  Color Selection");
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(CellChar(27 + c, 11), 0xDB);
    EXPECT_EQ(CellAttr(27 + c, 11), c);
  }
  // Colour 3 is selected: the marker over it, the name in its colour, no other marker.
  EXPECT_EQ(CellsText(10, 27, 42), std::string(3, ' ') + "\x1F" + std::string(12, ' '));
  EXPECT_EQ(CellAttr(30, 10), 15);
  EXPECT_EQ(CellsText(11, 19, 26), "Cyan    ");
  EXPECT_EQ(CellAttr(19, 11), 3);
}

TEST_F(TypedRun, ColourPickerBoxPutsTheScreenBack) {
  // This run gives the picture to compare with. Both scripts press Ins, so opening and leaving the
  // picker is the one difference between them.
  EXPECT_EQ(RunItem("Attrib", "7", "{Ins}"), WaitingForKey);
  std::string before[20];
  // Text and attributes are joined, so a colour that isn't put back fails too. Rows from 20 on,
  // with the slot line and the message row, are not compared.
  for (int r = 0; r < 20; ++r) before[r] = ScreenRowText(r) + ScreenRowAttrs(r);
  EXPECT_EQ(RunItem("Attrib", "7", "{Ins}{Enter}{Right}{Esc}"), WaitingForKey);
  for (int r = 0; r < 20; ++r) EXPECT_EQ(ScreenRowText(r) + ScreenRowAttrs(r), before[r]) << "screen row " << r + 1;
  EXPECT_EQ(ValueAt(2), "White");
}

}  // namespace
}  // namespace editortest
