#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/fieldview.h"
#include "input/keyboard.h"
#include "screen/console.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "tests/input/input_fixture.h"
#include "tests/support/halt_catch.h"

namespace {

// Three different values, so the colour rows can tell prompt, box and highlight apart.
constexpr uint8_t Prompt = 3, Value = 9, Highlight = 63;

struct FieldListTest : InputFixture {
  FieldList list{};
  void SetUp() override {
    InputFixture::SetUp();
    DefaultWindow.PromptAttr = Prompt;
    DefaultWindow.ValueAttr = Value;
    DefaultWindow.HighlightAttr = Highlight;
    InitFieldList(list);
  }
  void TearDown() override {
    FreeFields(list);
    InputFixture::TearDown();
  }
  // Label fields showing their prompt alone, one a row from window row 2, column 2.
  void AddLabels(const std::vector<std::string>& prompts) {
    int16_t row = 2;
    for (const std::string& p : prompts) {
      AddField(list, 2, row++, p);
      SetLastBoxWidth(list, 0);
      DrawLastField(list);
    }
  }
  FieldNode* Nth(int n) {
    FieldNode* f = list.First;
    while (--n > 0) f = f->Next;
    return f;
  }
  // The key RunFieldList answers, or -1000 - the exit code it stopped with.
  int RunCatching() {
    try {
      return RunFieldList(list);
    } catch (const HaltCalled& h) {
      return -1000 - h.Code;
    }
  }
  int MoveCatching(FieldMove move) {
    try {
      return MoveHighlight(list, move);
    } catch (const HaltCalled& h) {
      return -1000 - h.Code;
    }
  }
};

TEST_F(FieldListTest, EmptyListAnswersNoKeyWithoutTouchingKeys) {
  EXPECT_EQ(RunFieldList(list), NoKey);  // no key at all: does not wait
  PushKeyCode(208);
  EXPECT_EQ(RunFieldList(list), NoKey);
  EXPECT_EQ(KeysWaiting(), 1u);
  EXPECT_EQ(MoveHighlight(list, FieldMove::Next), 0);
}

TEST_F(FieldListTest, AddFieldKeepsTheRing) {
  AddLabels({"One", "Two", "Three"});
  EXPECT_EQ(list.Current, list.First);
  EXPECT_EQ(list.First->Prev, list.Last);
  EXPECT_EQ(list.Last->Next, list.First);
  std::vector<std::string> order;
  FieldNode* f = list.First;
  // The limit of ten keeps a ring that does not lead back to First from looping for ever.
  do {
    EXPECT_EQ(f->Next->Prev, f);
    order.push_back(f->Prompt.Str());
    f = f->Next;
  } while (f != list.First && order.size() < 10);
  EXPECT_EQ(order, (std::vector<std::string>{"One", "Two", "Three"}));

  FieldList one{};
  InitFieldList(one);
  AddField(one, 2, 2, "Solo");
  EXPECT_EQ(one.First->Next, one.First);
  EXPECT_EQ(one.First->Prev, one.First);
  FreeFields(one);
  EXPECT_EQ(one.First, nullptr);
  EXPECT_EQ(one.Last, nullptr);
  EXPECT_EQ(one.Current, nullptr);
}

struct MoveCase {
  int Start;  // field under the highlight before the move
  FieldMove Move;
  int Result;
  int CurrentAfter;
};

TEST_F(FieldListTest, MovesGoRoundTheRing) {
  const MoveCase cases[] = {
      {1, FieldMove::Prev, 3, 3},  {3, FieldMove::Next, 1, 1},  {2, FieldMove::Prev, 1, 1},
      {2, FieldMove::Next, 3, 3},  {2, FieldMove::First, 1, 1}, {2, FieldMove::Last, 3, 3},
      {2, FieldMove::Stay, 2, 2},  {2, FieldMove::Away, 0, 2},  {3, FieldMove::Away, 0, 3},
  };
  AddLabels({"One", "Two", "Three"});
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.Start * 10 + static_cast<int>(c.Move));
    list.Current = Nth(c.Start);
    EXPECT_EQ(MoveHighlight(list, c.Move), c.Result);
    EXPECT_EQ(list.Current, Nth(c.CurrentAfter));
  }
}

TEST_F(FieldListTest, OneFieldStaysOnItself) {
  AddLabels({"Solo"});
  for (FieldMove move : {FieldMove::Prev, FieldMove::Next, FieldMove::First, FieldMove::Last, FieldMove::Stay}) {
    SCOPED_TRACE(static_cast<int>(move));
    EXPECT_EQ(MoveHighlight(list, move), 1);
  }
}

TEST_F(FieldListTest, NextMoveStartsWhereTheLastEnded) {
  AddLabels({"One", "Two", "Three"});
  EXPECT_EQ(MoveHighlight(list, FieldMove::Next), 2);
  EXPECT_EQ(MoveHighlight(list, FieldMove::Away), 0);
  EXPECT_EQ(MoveHighlight(list, FieldMove::Next), 3);
}

// Every key ends the wait and is answered as it is left waiting; the highlight stays.
TEST_F(FieldListTest, RunAnswersTheKeyAndLeavesItWaiting) {
  struct Case {
    std::string Key;
    KeyCode Code;
  };
  const Case cases[] = {
      {"{Up}", 200},  {"{Left}", 203}, {"{End}", 207},   {"{F10}", 196}, {"{PgDn}", 209},
      {"{Esc}", 27},  {"{Enter}", 13}, {"a", 'a'},       {"7", '7'},     {"{Tab}", 9},
      {"{F1}", 187},
  };
  AddLabels({"One", "Two", "Three"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    ClearKeys();
    list.Current = Nth(2);
    PushScript(c.Key);
    EXPECT_EQ(RunFieldList(list), c.Code);
    EXPECT_EQ(list.Current, Nth(2));
    EXPECT_EQ(KeysWaiting(), 1u);
    EXPECT_EQ(ReadKeyCode(), c.Code);
  }
}

TEST_F(FieldListTest, HighlightCoversExactlyThePromptWhileWaiting) {
  AddLabels({"One", "Two", "Three"});
  list.Current = Nth(3);
  EXPECT_EQ(RunCatching(), -1000 - KeysExhaustedExit);  // stopped while waiting
  // Window (2, 4) is screen (1, 3): the five cells of "Three" and nothing else.
  EXPECT_EQ(AttrLegendRow(3, {{Highlight, 'H'}, {Prompt, 'p'}, {7, '.'}}).substr(0, 8), ".HHHHH..");
  EXPECT_EQ(ScreenText(1, 3, 6), "Three ");
  EXPECT_EQ(AttrLegendRow(1, {{Highlight, 'H'}, {Prompt, 'p'}, {7, '.'}}).substr(0, 5), ".ppp.");

  // A key takes the highlight away again.
  PushScript("{Up}");
  EXPECT_EQ(RunFieldList(list), 200);
  EXPECT_EQ(AttrLegendRow(3, {{Highlight, 'H'}, {Prompt, 'p'}, {7, '.'}}).substr(0, 8), ".ppppp..");
}

TEST_F(FieldListTest, DrawFieldLaysOutPromptAndBox) {
  WinGotoXY(4, 6);
  Con << "xxxxxxxxxxxxxx";  // what the box must cover
  AddField(list, 4, 6, "Name: ");
  EXPECT_EQ(list.Last->PromptLength, 6);
  EXPECT_EQ(list.Last->BoxWidth, 70);  // 80 - 4 - 6
  SetLastBoxWidth(list, 5);
  DrawLastField(list);
  // Window (4, 6) is screen (3, 5): prompt in columns 3-8, a blank box in 9-13.
  EXPECT_EQ(ScreenText(3, 5, 14), "Name:      xxx");
  EXPECT_EQ(AttrLegendRow(5, {{Prompt, 'p'}, {Value, 'v'}, {7, '.'}}).substr(2, 13), ".ppppppvvvvv.");
  EXPECT_EQ(CurrentSlotRef().Attr, Value);
}

TEST_F(FieldListTest, BoxWidthZeroDrawsPromptAlone) {
  AddField(list, 2, 2, "Count");
  SetLastBoxWidth(list, 0);
  DrawLastField(list);
  EXPECT_EQ(ScreenText(1, 1, 7), "Count  ");
  EXPECT_EQ(AttrLegendRow(1, {{Prompt, 'p'}, {7, '.'}}).substr(0, 8), ".ppppp..");
}

struct RoomCase {
  int PromptLength;
  int ExitCode;  // -1: accepted
  int BoxWidth;
};

TEST_F(FieldListTest, RoomForTheBoxInAWindowOfWidth78) {
  OpenWindow(MainWin, 1, 1, 80, 20, 0, 0);
  InitFieldList(list);
  // The box gets what the window leaves: 78 - 5 - 70 = 3 is accepted, 78 - 5 - 71 = 2 stops the
  // program. At 75 the width is -2, so it has to be kept as a signed number.
  const RoomCase cases[] = {{70, -1, 3}, {71, 1, 2}, {75, 1, -2}};
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.PromptLength);
    FreeFields(list);
    WinGotoXY(1, 10);
    int code = -1;
    try {
      AddField(list, 5, 3, std::string(static_cast<size_t>(c.PromptLength), 'p'));
    } catch (const HaltCalled& h) {
      code = h.Code;
    }
    EXPECT_EQ(code, c.ExitCode);
    // The refused field is already linked into the list when the program stops, so FreeFields at
    // the top of the loop has to remove it.
    ASSERT_NE(list.Last, nullptr);
    EXPECT_EQ(list.Last->BoxWidth, c.BoxWidth);
    if (c.ExitCode == 1) {
      EXPECT_EQ(ScreenText(1, 10, 41), "Not enough room for input box for prompt ");
    }
  }
}

TEST_F(FieldListTest, BoxWiderThan80IsAnInvalidPrompt) {
  AddField(list, 1, 2, "");
  SetLastBoxWidth(list, 80);
  DrawLastField(list);  // 80 is allowed
  // Setting the width is accepted without a check; the stop comes from drawing.
  SetLastBoxWidth(list, 81);
  WinGotoXY(1, 10);
  try {
    DrawLastField(list);
    ADD_FAILURE() << "no stop";
  } catch (const HaltCalled& h) {
    EXPECT_EQ(h.Code, ExitLimit);
  }
  EXPECT_EQ(ScreenText(0, 9, 15), "Invalid prompt ");
}

// A paste is text for a line edit only: on the list none of its bytes is answered as a key.
TEST_F(FieldListTest, PasteOnTheListIsNoKey) {
  AddField(list, 2, 3, "Name: ");
  AddField(list, 2, 4, "Two");
  PushScript("{Paste}xy\r\n" "\x1b[B\x1b\r{/Paste}{Down}");
  EXPECT_EQ(RunFieldList(list), 208);
  EXPECT_EQ(ReadKeyCode(), 208);
  EXPECT_EQ(KeysWaiting(), 0u);
}

TEST_F(FieldListTest, BrokenRingEndsWithCode2AndNoMessage) {
  AddLabels({"One", "Two"});
  FieldNode stray{};
  stray.Col = 2;
  stray.Row = 10;
  stray.Next = stray.Prev = &stray;
  list.Current = &stray;
  std::vector<std::string> before;
  for (int r = 0; r < ScreenRows; ++r) before.push_back(ScreenRowText(r));
  EXPECT_EQ(MoveCatching(FieldMove::Stay), -1002);
  for (int r = 0; r < ScreenRows; ++r) EXPECT_EQ(ScreenRowText(r), before[r]) << "row " << r;
}

TEST_F(FieldListTest, FreedListCanBeBuiltAgain) {
  AddLabels({"One", "Two", "Three"});
  FreeFields(list);
  EXPECT_EQ(list.First, nullptr);
  EXPECT_EQ(list.Last, nullptr);
  EXPECT_EQ(list.Current, nullptr);
  PushScript("{Down}");
  EXPECT_EQ(RunFieldList(list), NoKey);
  EXPECT_EQ(MoveHighlight(list, FieldMove::Next), 0);
  AddLabels({"Again"});
  EXPECT_EQ(RunFieldList(list), 208);
  EXPECT_EQ(MoveHighlight(list, FieldMove::Next), 1);
}

}  // namespace
