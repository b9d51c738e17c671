#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/console.h"
#include "screen/engine.h"
#include "screen/terminal.h"
#include "screen/windows.h"
#include "tests/input/input_fixture.h"
#include "tests/support/halt_catch.h"

namespace {

using LineEditorTest = InputFixture;

// Must stay above the table of cases, which copies it: objects like these in one source file are
// initialized in the order they are defined.
const std::string Alphabet30 = "abcdefghijklmnopqrstuvwxyz1234";

// One read and what it must leave behind. Cursor and Scroll both count characters from 1. Cursor
// is the character the cursor stands on, so after the end of "abc" it is 4; Scroll is the
// character shown in the first cell.
struct LineCase {
  const char* Name;
  std::string Preset;
  // Limits growth only and never cuts a preset. With limit 6, "abcdefgh" stays eight long; after
  // three deletes five characters are left, so x still fits and y is refused, which gives
  // "xdefgh".
  int16_t MaxLength;
  std::string Keys;  // ends with {Enter}
  std::string Line;
  int Cursor;
  // The expected values follow Cursor - 5, but at most the line's length - 9 and at least 1. With
  // 30 characters, cursor 6 gives 1, cursor 7 gives 2 and cursor 24 gives 19, which keeps the
  // cursor in the sixth cell. Cursor 31 gives 21 and not 26, so that the field stays full.
  int Scroll;
  std::string Field;  // the 10 cells of the field as drawn
};

// Every case reads in a field of 10 cells: window columns 11 to 20 of row 3 of the
// full screen, which are screen columns 10 to 19 of row 2.
const LineCase LineCases[] = {
    {"EnterOnEmptyLine", "", 80, "{Enter}", "", 1, 1, "          "},
    {"PresetTypingGoesInFront", "abc", 80, "x{Enter}", "xabc", 2, 1, "xabc      "},
    {"EscEmptiesAndReadGoesOn", "hello", 80, "{Esc}ab{Enter}", "ab", 3, 1, "ab        "},
    {"EscThenEnterGivesEmpty", "hello", 80, "{Esc}{Enter}", "", 1, 1, "          "},
    {"LeftAtFirstStays", "abc", 80, "{Left}{Left}{Enter}", "abc", 1, 1, "abc       "},
    {"RightPastEndStays", "abc", 80, "{End}{Right}{Right}{Enter}", "abc", 4, 1, "abc       "},
    {"PgDnGoesToEnd", "abcdef", 80, "{PgDn}{Enter}", "abcdef", 7, 1, "abcdef    "},
    {"PgUpGoesHome", "abcdef", 80, "{End}{PgUp}{Enter}", "abcdef", 1, 1, "abcdef    "},
    {"CtrlEndAtFirstEmpties", "abcdef", 80, "{CtrlEnd}{Enter}", "", 1, 1, "          "},
    {"CtrlEndAtEndKeepsAll", "abc", 80, "{End}{CtrlEnd}{Enter}", "abc", 4, 1, "abc       "},
    {"CtrlEndCutsAtCursor", "abcdef", 80, "{Right}{Right}{CtrlEnd}{Enter}", "ab", 3, 1, "ab        "},
    {"CtrlRightSkipsDigits", "abc 123 def", 80, "{CtrlRight}{Enter}", "abc 123 def", 9, 2, "bc 123 def"},
    {"CtrlRightLastWordToEnd", "abc 123 def", 80, "{CtrlRight}{CtrlRight}{CtrlRight}{Enter}", "abc 123 def", 12, 2,
     "bc 123 def"},
    {"CtrlLeftToWordStart", "abc 123 def", 80, "{End}{CtrlLeft}{Enter}", "abc 123 def", 9, 2, "bc 123 def"},
    {"CtrlLeftOverDigitsToFirst", "abc 123 def", 80, "{End}{CtrlLeft}{CtrlLeft}{CtrlLeft}{Enter}", "abc 123 def", 1,
     1, "abc 123 de"},
    {"CtrlTDeletesRestOfWord", "abc def", 80, "{Right}{CtrlT}{Enter}", "adef", 2, 1, "adef      "},
    {"CtrlBackspaceDeletesWord", "abc def", 80, "{Right}{CtrlBS}{Enter}", "adef", 2, 1, "adef      "},
    {"CtrlTOnSeparators", "abc   def", 80, "{Right}{Right}{Right}{CtrlT}{Enter}", "abcdef", 4, 1, "abcdef    "},
    {"CtrlTAtEndNothing", "abc", 80, "{End}{CtrlT}{Enter}", "abc", 4, 1, "abc       "},
    {"BackspaceAtFirstNothing", "abc", 80, "{BS}{Enter}", "abc", 1, 1, "abc       "},
    {"BackspaceDeletesBefore", "abc", 80, "{End}{BS}{Enter}", "ab", 3, 1, "ab        "},
    {"DelAtCursor", "abc", 80, "{Del}{Enter}", "bc", 1, 1, "bc        "},
    {"DelPastEndNothing", "abc", 80, "{End}{Del}{Enter}", "abc", 4, 1, "abc       "},
    {"SeventhCharacterRefused", "", 6, "abcdefg{Enter}", "abcdef", 7, 1, "abcdef    "},
    {"BackspaceMakesRoomAgain", "", 6, "abcdefg{BS}xy{Enter}", "abcdex", 7, 1, "abcdex    "},
    {"LongPresetTakenWhole", "abcdefgh", 6, "x{Enter}", "abcdefgh", 1, 1, "abcdefgh  "},
    {"LongPresetRoomAfterDeletes", "abcdefgh", 6, "{Del}{Del}{Del}xy{Enter}", "xdefgh", 2, 1, "xdefgh    "},
    {"IgnoredKeys", "ab", 80, "{Up}{Down}{Ins}{F1}{F10}{CtrlA}{Tab}{Enter}", "ab", 1, 1, "ab        "},
    {"HighCharactersTypedAndSeparateWords", "", 80, "ab\x82" "cd{Home}{CtrlRight}{Enter}", "ab\x82" "cd", 4, 1,
     "ab\x82" "cd     "},
    {"EndShowsTheLastTen", Alphabet30, 80, "{End}{Enter}", Alphabet30, 31, 21, "uvwxyz1234"},
    {"HomeShowsTheFirstTen", Alphabet30, 80, "{End}{Home}{Enter}", Alphabet30, 1, 1, "abcdefghij"},
    {"RightKeepsScrollUpToSix", Alphabet30, 80, "{Right}{Right}{Right}{Right}{Right}{Enter}", Alphabet30, 6, 1,
     "abcdefghij"},
    {"RightScrollsFromSeven", Alphabet30, 80, "{Right}{Right}{Right}{Right}{Right}{Right}{Enter}", Alphabet30, 7, 2,
     "bcdefghijk"},
    {"RightTenKeepsSixthCell", Alphabet30, 80, "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Enter}",
     Alphabet30, 11, 6, "fghijklmno"},
    {"LeftFromEndKeepsMargin", Alphabet30, 80, "{End}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Enter}", Alphabet30,
     24, 19, "stuvwxyz12"},
    {"TypingAtEndScrolls", "", 80, "abcdefghijklmno{Enter}", "abcdefghijklmno", 16, 6, "fghijklmno"},
    // pastes, as the terminal's bracketed bytes
    {"PasteOfLinesJoinsThemWithBlanks", "", 80, "{Paste}one\r\ntwo\nthree\r\n{/Paste}{Enter}", "one two three", 14,
     4, " two three"},
    {"PasteGoesInAtTheCursor", "abcd", 80, "{Right}{Right}{Paste}X\rY{/Paste}{Enter}", "abX Ycd", 6, 1, "abX Ycd   "},
    {"PasteStopsAtTheLimit", "", 6, "ab{Paste}cd\r\nefgh{/Paste}{BS}z{Enter}", "abcd z", 7, 1, "abcd z    "},
    {"PastedKeysDoNotAct", "keep", 80, "{End}{Paste}\x1b\r\x1b[21~\x7f\x08\x14\x1b[D{/Paste}{Enter}", "keep [21~[D",
     12, 2, "eep [21~[D"},
    {"KeysAfterThePasteAct", "", 80, "{Paste}abc{/Paste}{Home}x{Esc}y{Enter}", "y", 2, 1, "y         "},
    {"PasteInUtf8TypedInCodePage437", "", 80, "{Paste}\xc3\xa9t\xc3\xa9\xe2\x82\xac{/Paste}{Enter}", "\x82t\x82", 4, 1,
     "\x82t\x82       "},
};

// GoogleTest finds this by the argument's type and prints a failing case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

class LineCaseTest : public InputFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineCaseTest, LineCursorScrollAndField) {
  const LineCase& c = GetParam();
  // The end column lies two past the last cell drawn: 22 - 11 - 1 = 10 cells, in columns 11 to 20.
  SetLineSpan(11, 22, 3);
  SetPresetLine(c.Preset);
  LineMaxLength = c.MaxLength;
  PushScript(c.Keys);

  std::string got = ReadConsoleLine(255);

  EXPECT_EQ(got, c.Line);
  EXPECT_EQ(LastLineOutcome.Cursor, c.Cursor);
  EXPECT_EQ(LastLineOutcome.Scroll, c.Scroll);
  EXPECT_EQ(ScreenText(10, 2, 10), c.Field);
  // Takes screen columns 9 to 20, the field and one cell on each side. The dots show that the
  // input colour stops exactly at the field's edges.
  EXPECT_EQ(AttrLegendRow(2, {{15, 'I'}, {7, '.'}}).substr(9, 12), ".IIIIIIIIII.");
  EXPECT_EQ(ScreenText(20, 2, 1), " ");  // nothing drawn right of the field
  int col = -1, row = -1;
  TermCursor(col, row);
  // A cursor behind the last character can stand just right of the field: with Cursor 31 and
  // Scroll 21 it is in column 10 + 31 - 21 = 20.
  EXPECT_EQ(col, 10 + c.Cursor - c.Scroll);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(KeysWaiting(), 0u);
}

// The lambda makes Name part of the test's name, so each Name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, LineCaseTest, ::testing::ValuesIn(LineCases),
                         [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.Name); });

// Without a span the field starts at the window cursor and the window's width serves as end
// column, which leaves 78 - 30 - 1 = 47 cells. The frame takes screen column 0, so window column
// 30 is also column 30 counted from 0.
TEST_F(LineEditorTest, FieldFromWindowCursorInWideWindow) {
  OpenWindow(MainWin, 1, 1, 80, 20, 0, 0);
  ASSERT_EQ(MainWin.Width, 78);
  const std::string preset = Repeat("0123456789", 6);

  // Cursor 1: characters 1 to 47 in window (and screen) columns 30 to 76.
  WinGotoXY(30, 2);
  SetPresetLine(preset);
  PushScript("{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), preset);
  EXPECT_EQ(ScreenText(30, 2, 47), "0123456" + Repeat("7890123456", 4));
  EXPECT_EQ(ScreenText(77, 2, 1), " ");

  // At the end: characters 14 to 60, and the terminal cursor in column 77.
  WinGotoXY(30, 2);
  SetPresetLine(preset);
  PushScript("{End}{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), preset);
  // The cursor stands on 61, behind the 60 characters, so the field starts at 61 - 47 = 14, whose
  // digit is 3.
  EXPECT_EQ(ScreenText(30, 2, 47), "3456789" + Repeat("0123456789", 4));
  EXPECT_EQ(ScreenText(29, 2, 1), " ");
  EXPECT_EQ(ScreenText(77, 2, 1), " ");
  int col = -1, row = -1;
  TermCursor(col, row);
  EXPECT_EQ(col, 77);
  EXPECT_EQ(row, 2);
}

TEST_F(LineEditorTest, SpanStartZeroMeansFromWindowCursor) {
  // A start of 0 makes the read ignore the 50 and the 5 as well: the end column and the row
  // checked below come from the window.
  SetLineSpan(0, 50, 5);
  WinGotoXY(10, 4);
  PushScript("hi{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), "hi");
  EXPECT_EQ(ScreenText(9, 3, 3), "hi ");
  EXPECT_EQ(LineEndCol, 80);  // the full screen's width
  EXPECT_EQ(LineRow, 4);
}

TEST_F(LineEditorTest, SettingsResetAfterRead) {
  SetLineSpan(11, 22, 3);
  SetPresetLine("preset");
  LineMaxLength = 6;
  PushScript("{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), "preset");
  // The start column, limit and preset go back to their defaults, so they hold for one read only.
  // The end column and the row keep their values, which does no harm because a start of 0 replaces
  // them.
  EXPECT_EQ(LineStartCol, 0);
  EXPECT_EQ(LineMaxLength, 80);
  EXPECT_EQ(PresetLine.Length(), 0u);
  EXPECT_EQ(LineEndCol, 22);
  EXPECT_EQ(LineRow, 3);
}

TEST_F(LineEditorTest, WindowStateUnchangedByRead) {
  OpenWindow(MainWin, 1, 1, 80, 20, 0, 0);
  OpenWindow(StatusWin, 1, 21, 80, 23, 0, 0);
  SetAttr(0x70);
  WinGotoXY(3, 1);
  SelectWindow(MainWin);
  // Differs from the window's own attribute set next, so that the colour check at the end can tell
  // which of the two the read used.
  MainWin.InputAttr = 0x1E;
  SetAttr(0x1F);
  WinGotoXY(5, 7);
  // A copy, taken after all the window calls, so that whatever differs later was changed by the
  // read.
  const EngineState before = Engine;

  PushScript("hello{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), "hello");

  EXPECT_EQ(CurrentWindow, &MainWin);
  EXPECT_EQ(Engine.CurrentSlot, before.CurrentSlot);
  EXPECT_EQ(Engine.TopSlot, before.TopSlot);
  EXPECT_TRUE(Engine.CursorFollow);
  for (int s = 0; s < SlotCount; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Engine.Slots[s].CursorX, before.Slots[s].CursorX);
    EXPECT_EQ(Engine.Slots[s].CursorY, before.Slots[s].CursorY);
    EXPECT_EQ(Engine.Slots[s].Attr, before.Slots[s].Attr);
  }
  // The line stays visible, in the window's input colour.
  EXPECT_EQ(ScreenText(5, 7, 6), "hello ");
  EXPECT_EQ(AttrLegendRow(7, {{0x1E, 'I'}}).substr(5, 5), "IIIII");

  // The next read without a span starts at the window cursor again.
  PushScript("xy{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), "xy");
  // The second line lands on the cells of "hello" and blanks the rest of it, which shows that the
  // first read put the window cursor back.
  EXPECT_EQ(ScreenText(5, 7, 6), "xy    ");
}

TEST_F(LineEditorTest, BurstOfWaitingKeysTakenWithOneRedraw) {
  SetLineSpan(11, 22, 3);
  const std::string typed = Repeat("abcdefghij", 4);
  PushScript(typed + "{Enter}");
  ASSERT_EQ(KeysWaiting(), 41u);
  // The counter runs on across reads, so only the difference between two values means anything.
  uint32_t before = LineRedrawCount;
  EXPECT_EQ(ReadConsoleLine(255), typed);
  EXPECT_EQ(LineRedrawCount - before, 1u);
  EXPECT_EQ(ScreenText(10, 2, 10), "abcdefghij");  // the last ten, scrolled to the end
}

// Keys waiting before the read are taken before the field is first drawn; it is drawn
// once the keys run out, before the read waits for more.
TEST_F(LineEditorTest, WaitingKeysTakenBeforeFirstDraw) {
  SetLineSpan(11, 22, 3);
  PushScript("ab");
  uint32_t before = LineRedrawCount;
  // With no Enter in the script, the read takes both keys, draws the field, and halts when it asks
  // for a third. The field stays on the screen to be checked.
  try {
    ReadConsoleLine(255);
    ADD_FAILURE() << "the read ended without Enter";
  } catch (const HaltCalled& h) {
    EXPECT_EQ(h.Code, KeysExhaustedExit);
  }
  EXPECT_EQ(LineRedrawCount - before, 1u);
  EXPECT_EQ(ScreenText(10, 2, 10), "ab        ");
}

TEST_F(LineEditorTest, LongPasteTakenWithOneRedrawAndNothingLeftOver) {
  SetLineSpan(11, 22, 3);
  PushScript("{Paste}" + Repeat("line of text\r\n", 40) + "{/Paste}{Enter}next{Enter}");
  uint32_t before = LineRedrawCount;
  // Each pasted line counts 13 characters, its line end having become one blank. The default limit
  // of 80 leaves room for six lines, 6 * 13 = 78, and two characters of the seventh.
  EXPECT_EQ(ReadConsoleLine(255), Repeat("line of text ", 6) + "li");
  EXPECT_EQ(LineRedrawCount - before, 1u);
  EXPECT_EQ(ReadConsoleLine(255), "next");  // the rest of the paste ran as no keys
  EXPECT_EQ(KeysWaiting(), 0u);
}

TEST_F(LineEditorTest, NoVisibleCellsDrawsNothing) {
  // 12 - 11 - 1 = 0 cells; editing has to work all the same.
  SetLineSpan(11, 12, 3);  // visible width 0
  PushScript("abc{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), "abc");
  EXPECT_EQ(ScreenRowText(2), std::string(80, ' '));
}

TEST_F(LineEditorTest, ReaderCutsToCapacityAndRestOfLineIsConsumed) {
  SetLineSpan(11, 22, 3);
  PushScript("abcdefgh{Enter}xy{Enter}");
  // The capacity cuts only the answer. The read itself still runs up to Enter, otherwise "fgh"
  // would turn up in the next one.
  EXPECT_EQ(ReadConsoleLine(5), "abcde");
  EXPECT_EQ(ReadConsoleLine(5), "xy");
  EXPECT_EQ(KeysWaiting(), 0u);
}

TEST_F(LineEditorTest, FullLengthLineStillEndsItsRead) {
  // Up to the line's capacity of 255; the limit above it changes nothing.
  SetLineSpan(11, 22, 3);
  LineMaxLength = 300;
  // The last five of the 260 characters find no room and are dropped, but Enter must still be
  // taken as the end of the line.
  PushScript(Repeat("a", 260) + "{Enter}z{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), Repeat("a", 255));
  EXPECT_EQ(ReadConsoleLine(255), "z");
}

TEST_F(LineEditorTest, ControlBytesInPresetStayInTheLineAndInTheField) {
  SetLineSpan(11, 22, 3);
  SetPresetLine("a\rb\nc\x07");
  PushScript("{End}d{Enter}e{Enter}");
  EXPECT_EQ(ReadConsoleLine(255), "a\rb\nc\x07" "d");
  EXPECT_EQ(ScreenText(10, 2, 10), "a\x0E" "b\x08" "c\xF9" "d   ");
  // A raw carriage return or line feed sent to the terminal would have moved the output to column
  // 0 or to another row, so the neighbouring cells must still be blank.
  EXPECT_EQ(ScreenRowText(1), std::string(80, ' '));
  EXPECT_EQ(ScreenRowText(3), std::string(80, ' '));
  EXPECT_EQ(ScreenText(0, 2, 10), std::string(10, ' '));
  EXPECT_EQ(ReadConsoleLine(255), "e");
}

}  // namespace
