// The line mode's commands in the process: the table drives the dispatch, set without a text
// asks for one, and codes lists the one table of pipe codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/itemtable.h"
#include "data/pipetext.h"
#include "line/linecommands.h"
#include "line/linesession.h"
#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"
#include "text/output.h"

namespace {

// A session opened on a scratch board (the shipped definitions, the default prompts) as the
// current directory.
struct LineCommandsTest : ::testing::Test {
  Board B;
  std::filesystem::path OldDir = std::filesystem::current_path();
  void SetUp() override {
    std::filesystem::current_path(B.Path);
    bool missing = true;
    ASSERT_EQ(OpenLineSession(missing), ExitOk) << Err.Buf;
    EXPECT_FALSE(missing);
  }
  void TearDown() override { std::filesystem::current_path(OldDir); }
  // Runs one line; its answer's lines.
  std::vector<std::string> Answer(const std::string& line, bool& ok) {
    Out.Buf.clear();
    ok = RunLineCommand(line);
    return Lines(Out.Buf);
  }
  std::vector<std::string> Answer(const std::string& line) {
    bool ok = false;
    return Answer(line, ok);
  }
};

TEST_F(LineCommandsTest, EveryWordOfTheTableIsDispatchedAndNoOther) {
  for (const LineCommand& c : LineCommands) {
    SCOPED_TRACE(std::string(c.Name));
    // (quit with nothing unsaved says nothing.)
    const std::vector<std::string> said = Answer(std::string(c.Name));
    if (!said.empty()) {
      EXPECT_EQ(said[0].rfind("Unknown command", 0), std::string::npos) << said[0];
    }
    // A command that takes nothing refuses anything after it, and runs nothing.
    if (c.Takes == LineArgs::None) {
      bool ok = true;
      EXPECT_EQ(Answer(std::string(c.Name) + " now", ok), std::vector<std::string>{std::string(c.Name) + " takes nothing"});
      EXPECT_FALSE(ok);
    }
  }
  using DispatchCase = TableCase<std::string, std::pair<bool, std::string>>;
  const DispatchCase cases[] = {
      {"an unknown word", "frobnicate 12", {false, "Unknown command frobnicate; help lists the commands"}},
      {"words are case-sensitive", "Show 12", {false, "Unknown command Show; help lists the commands"}},
      {"a word run on", "save!!", {false, "Unknown command save!!; help lists the commands"}},
      {"blanks round the arguments are dropped", "  show   12  ", {true, "Item 12: " + std::string(ItemTable[12].Name.View())}},
      {"blanks round nothing are nothing", "undo   ", {true, "Nothing to undo"}},
      {"a text keeps its blanks", "set 12  two ", {true, "12 " + std::string(ItemTable[12].Name.View())}},
  };
  for (const DispatchCase& k : cases) {
    SCOPED_TRACE(CaseTrace(k));
    bool ok = !k.Want.first;
    const std::vector<std::string> said = Answer(k.Input, ok);
    EXPECT_EQ(ok, k.Want.first);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0].substr(0, k.Want.second.size()), k.Want.second);
  }
  EXPECT_EQ(ItemTable[12].Target->View(), " two ");
}

// set without a text asks for one, as the command does, and stores nothing; "" empties.
TEST_F(LineCommandsTest, SetWithoutATextAsksForOne) {
  const std::string before(ItemTable[12].Target->View());
  ASSERT_FALSE(before.empty());
  const std::string asks = "Which text? (or default 12)";
  using SetCase = TableCase<std::string, std::string>;
  const SetCase cases[] = {
      {"no text", "set 12", asks},
      {"a blank and no text", "set 12 ", asks},
      {"blanks before the item", "set   12", asks},
      {"no item", "set", "Which item? (the items are 1 to 80)"},
      {"no such item", "set 81 x", "No item 81; the items are 1 to 80"},
  };
  for (const SetCase& k : cases) {
    SCOPED_TRACE(CaseTrace(k));
    bool ok = true;
    EXPECT_EQ(Answer(k.Input, ok), std::vector<std::string>{k.Want});
    EXPECT_FALSE(ok);
    EXPECT_EQ(ItemTable[12].Target->View(), before);
    EXPECT_EQ(UnsavedCount(), 0);
  }
  bool ok = false;
  Answer("set 12 \"\"", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ItemTable[12].Target->View(), "");
}

// codes: under the reference's three headings, every code of the table once, a colour code
// with its colour's name, a family of the board's codes with its words.
TEST_F(LineCommandsTest, CodesListsTheTableOfPipeCodes) {
  bool ok = false;
  const std::vector<std::string> said = Answer("codes", ok);
  EXPECT_TRUE(ok);
  for (const char* line : {"Colour codes, as the preview applies them", "|00 Black", "|09 BLUE*", "|15 WHITE*",
                           "Background codes", "|B0 Black", "|B7 White", "The board's codes, stored as typed",
                           "|CR new line", "|** input", "|~1 |~2 |~3 value", "|G01;24; position"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::count(said.begin(), said.end(), std::string(line)), 1);
  }
  // Every code of the table stands at the start of one line, and there is no other.
  size_t codes = 0;
  for (const PipeCodeFamily& f : PipeCodes) {
    const bool oneLine = f.Kind == PipeKind::Board;
    codes += oneLine ? 1 : static_cast<size_t>(f.High - f.Low + 1);
    for (char b = f.Low; b <= f.High; ++b) {
      const std::string code = f.Example.empty() ? std::string("|") + f.First + b : std::string(f.Example);
      SCOPED_TRACE(code);
      EXPECT_EQ(std::count_if(said.begin(), said.end(),
                              [&](const std::string& l) { return l.find(code + " ") != std::string::npos; }),
                1);
    }
  }
  EXPECT_EQ(said.size(), std::size(PipeKindHeadings) + codes);
}

}  // namespace
