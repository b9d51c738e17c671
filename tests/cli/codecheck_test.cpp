// The codes a translated prompt must keep: each kind of loss named at its column, the
// warnings apart, and nothing said of a prompt that keeps them.
#include "cli/codecheck.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/table_case.h"

namespace {

// "E:column: message" or "W:column: message".
std::vector<std::string> Said(std::string_view prompt, std::string_view reference) {
  std::vector<std::string> out;
  // The findings keep the order in which CompareCodes returns them, so a case checks that order as
  // well as the wording.
  for (const CodeFinding& f : CompareCodes(prompt, reference))
    out.push_back(std::string(f.IsError ? "E:" : "W:") + std::to_string(f.Column) + ": " + f.Message);
  return out;
}

using CodeCase = TableCase<std::pair<std::string, std::string>, std::vector<std::string>>;  // prompt, reference

// Each case wants the full list of findings, and an empty list means nothing may be said. Columns
// count from 1 over the raw text, codes included: in "|12Jetzt lesen? |**|CR" the colour code
// takes 3 columns and the words with their blanks 13, so |** stands at 17. Column 0 goes with
// findings that point at no place in the prompt, such as a missing code or a warning about line
// breaks or width.
TEST(CodeCheck, EachLostCodeIsNamedAtItsColumn) {
  // Fifty characters against the two of "Hi" are 48 more, one past the 47 that pass without a
  // warning; the case with 49 is exactly 47 more and must stay silent. The codes add nothing to
  // the width.
  const std::string fifty(50, 'x');
  const CodeCase cases[] = {
      {"all kept", {"|12Jetzt lesen|04? |*@|CR", "|12Read it now|04? |*@|CR"}, {}},
      {"no codes on either side", {"Hallo", "Hello"}, {}},
      {"colours may change freely", {"|14|B1Hallo|07", "|07Hello"}, {}},
      {"end code lost", {"|12Jetzt lesen|04? |CR", "|12Read it now|04? |*@|CR"},
       {"E:0: the end code |*@ of the reference is missing"}},
      {"end code of another kind", {"|12Jetzt lesen? |**|CR", "|12Read it now|04? |*@|CR"},
       {"E:17: the end code |** where the reference has |*@"}},
      {"an end code more", {"Name: |**", "Name:"}, {"E:7: the end code |** that the reference does not have"}},
      {"end codes in another order", {"|*#a|**", "|**a|*#"}, {"E:1: the end code |*# where the reference has |**"}},
      {"placeholder lost", {"|07sagte|CR", "|15|~1 |07said ...|CR"}, {"E:0: |~1 is missing; the reference has it once"}},
      {"placeholder twice", {"|~1|~1 x|CR", "|~1 y|CR"}, {"E:4: |~1 appears twice; the reference has it once"}},
      {"placeholder once of three", {"|~3 a", "|~3|~3 b|~3"}, {"E:0: |~3 appears once; the reference has it 3 times"}},
      {"another placeholder",
       {"|~2 x", "|~1 x"},
       {"E:0: |~1 is missing; the reference has it once", "E:1: |~2 appears once; the reference does not have it"}},
      {"cursor position kept", {"|09|G01;24;|CRTurbo-Login? |*@|CR", "|09|G01;24;|CRTurbo Login? |*@|CR"}, {}},
      {"cursor position moved", {"|09|G01;23;|CRx|*@|CR", "|09|G01;24;|CRTurbo Login? |*@|CR"},
       {"E:4: the cursor position |G01;23; where the reference has |G01;24;"}},
      {"cursor position lost", {"|09|CRx|*@|CR", "|09|G01;24;|CRTurbo Login? |*@|CR"},
       {"E:0: the cursor position |G01;24; of the reference is missing"}},
      {"line breaks: a warning", {"|09Ung\x81ltig.|CR|CR", "|09Invalid Choice.|CR"},
       {"W:0: 2 line breaks (|CR) where the reference has 1"}},
      {"codes are case-sensitive", {"a|cr", "a|CR"}, {"W:0: 0 line breaks (|CR) where the reference has 1"}},
      {"one line break", {"a|CR", "b"}, {"W:0: 1 line break (|CR) where the reference has 0"}},
      {"longer by the preview's width: no warning", {std::string(49, 'x') + "|**", "|09Hi|**"}, {}},
      {"longer by more", {fifty + "|**", "|09Hi|**"},
       {"W:0: it shows 50 characters, 48 more than the reference (more than the preview's 47 columns)"}},
      {"errors first, then warnings", {fifty + "|CR", "|09Hi|~1|**"},
       {"E:0: the end code |** of the reference is missing", "E:0: |~1 is missing; the reference has it once",
        "W:0: 1 line break (|CR) where the reference has 0",
        "W:0: it shows 50 characters, 48 more than the reference (more than the preview's 47 columns)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // Whole lists are compared, so an extra, lost or reordered finding fails the case, while the
    // loop still goes on to the next one.
    EXPECT_EQ(Said(c.Input.first, c.Input.second), c.Want);
  }
}

// The third argument is the name the messages give the reference; the table above leaves it out
// and gets "the reference".
TEST(CodeCheck, TheReferenceIsCalledAsTold) {
  const std::vector<CodeFinding> found = CompareCodes("x", "x|**", "the msgid");
  // This has to stop the test on failure, since the next line would index an empty list.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Message, "the end code |** of the msgid is missing");
}

}  // namespace
