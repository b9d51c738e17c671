// Window manager: opening, closing, selecting, stacks and text routed into windows.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "screen/engine.h"
#include "screen/windows.h"
#include "screen/winout.h"
#include "tests/support/halt_catch.h"

namespace {

// Drives the window manager through its public calls and reads the outcome from ScreenBuffer,
// which holds a character byte and an attribute byte for each cell. OpenWindow and WinGotoXY count
// from 1, the latter from the first cell inside the frame, while CellChar, CellAttr and the row
// helpers count from 0 on the whole screen. CurrentWindow, WindowStack and the engine state are
// global, so SetUp starts each test anew. Text sent to Con lands in the current window, and a stop
// arrives as a HaltCalled exception.
struct WindowsTest : ::testing::Test {
  void SetUp() override {
    CatchHalt();
    InitWindows();
    SetColourTextMode();
  }
  // Copies characters and attributes alike, so comparing two snapshots finds a change in either.
  static std::vector<uint8_t> Snapshot() { return {ScreenBuffer, ScreenBuffer + sizeof ScreenBuffer}; }
};

// The default window has no frame, so its position 1, 1 is screen cell 0, 0.
TEST_F(WindowsTest, DefaultWindowIsTheWholeScreen) {
  EXPECT_EQ(CurrentWindow, &DefaultWindow);
  EXPECT_EQ(DefaultWindow.Width, 80);
  EXPECT_EQ(DefaultWindow.Height, 25);
  EXPECT_EQ(DefaultWindow.HighlightAttr, 112);
  WinGotoXY(1, 1);
  Con << "top left";
  EXPECT_EQ(ScreenRowText(0).substr(0, 8), "top left");
  WinGotoXY(1, 2);
  SetAttr(3);
  Con << "line" << LineEnd << "next";
  EXPECT_EQ(ScreenRowText(1).substr(0, 4), "line");
  EXPECT_EQ(ScreenRowText(2).substr(0, 4), "next");
  EXPECT_EQ(CellAttr(0, 2), 3);
}

TEST_F(WindowsTest, OpenSavesFramesClearsAndCloseRestoresExactly) {
  // Characters repeat every 43 cells and attributes every 128, so a pair comes back only after 43
  // * 128 = 5504 cells, more than the screen has. A cell restored to the wrong place therefore
  // shows.
  for (int i = 0; i < ScreenCells; ++i) {
    ScreenBuffer[i * 2] = uint8_t('0' + i % 43);
    ScreenBuffer[i * 2 + 1] = uint8_t(i % 128);
  }
  auto before = Snapshot();
  Window box;
  OpenWindow(box, 18, 10, 50, 14, 8, 0);
  EXPECT_EQ(CurrentWindow, &box);
  EXPECT_EQ(box.Handle, 2);
  EXPECT_EQ(box.SlotNo, 2);
  // Columns 18 to 50 are 33 wide and rows 10 to 14 are 5 high; the frame takes one on each side,
  // leaving 31 by 3. The save covers the frame too, at two bytes a cell.
  EXPECT_EQ(box.Width, 31);
  EXPECT_EQ(box.Height, 3);
  EXPECT_EQ(box.SaveSize, 33 * 5 * 2);
  EXPECT_EQ(CellChar(17, 9), 0xDA);
  EXPECT_EQ(CellAttr(17, 9), 8);
  EXPECT_EQ(CellChar(49, 13), 0xD9);
  EXPECT_EQ(ScreenRowText(10).substr(18, 31), std::string(31, ' '));
  EXPECT_EQ(ScreenRowAttrs(10).substr(18, 31), std::string(31, '\0'));
  // A new window writes at its first inner cell in attribute 7.
  EXPECT_EQ(WinWhereX(), 1);
  EXPECT_EQ(WinWhereY(), 1);
  Con << "x";
  EXPECT_EQ(CellChar(18, 10), 'x');
  EXPECT_EQ(CellAttr(18, 10), 7);
  // Far more lines than the three inner rows hold. Scrolling has to stay inside the frame, as
  // cells outside it are not in the saved area and would differ after the close.
  for (int i = 0; i < 100; ++i) Con << "many scrolling lines " << i << LineEnd;
  CloseWindow();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(CurrentWindow, &DefaultWindow);
  EXPECT_EQ(box.Handle, 0);
  EXPECT_EQ(WindowStack.Depth, 0);
}

TEST_F(WindowsTest, CloseReturnsToTheWindowItWasOpenedFrom) {
  Window main, status, box;
  OpenWindow(main, 1, 1, 80, 20, 0, 0);
  OpenWindow(status, 1, 21, 80, 23, 0, 0);
  // Makes the window the box is opened from differ from the one opened just before it, so
  // returning to status would be noticed.
  SelectWindow(main);
  WinGotoXY(30, 5);
  SetAttr(0x1F);
  OpenWindow(box, 18, 9, 50, 14, 15, 15);
  SetAttr(0x4E);
  CloseWindow();
  EXPECT_EQ(CurrentWindow, &main);
  EXPECT_EQ(WinWhereX(), 30);
  EXPECT_EQ(WinWhereY(), 5);
  EXPECT_EQ(CurrentSlotRef().Attr, 0x1F);
  // Closing what is not open changes nothing, not even the stack.
  int depth = WindowStack.Depth;
  // The box is closed by now; selecting it must not let CloseWindow take another window off the
  // stack.
  SelectWindow(box);
  CloseWindow();
  EXPECT_EQ(WindowStack.Depth, depth);
  SelectWindow(DefaultWindow);
  CloseWindow();
  EXPECT_EQ(WindowStack.Depth, depth);
}

TEST_F(WindowsTest, AttributeIsPerWindow) {
  Window a, b;
  OpenWindow(a, 1, 1, 40, 10, 0, 0);
  SetAttr(0x1E);
  OpenWindow(b, 41, 1, 80, 10, 0, 0);
  SetAttr(0x2C);
  SelectWindow(a);
  Con << "A";
  SelectWindow(b);
  Con << "B";
  EXPECT_EQ(CellAttr(1, 1), 0x1E);
  EXPECT_EQ(CellAttr(41, 1), 0x2C);
}

TEST_F(WindowsTest, PositionsOutsideTheInsideAreWrittenUnclipped) {
  Window main, status;
  OpenWindow(main, 1, 1, 80, 20, 0, 0);
  OpenWindow(status, 1, 21, 80, 23, 0, 0);
  SelectWindow(main);
  // Position 0, 0 is the corner of the frame. The 79 characters fill columns 0 to 78, where the
  // inside ends, and the cursor then wraps to column 1 of row 1.
  WinGotoXY(0, 0);
  Con << std::string(79, '=');
  EXPECT_EQ(ScreenRowText(0).substr(0, 79), std::string(79, '='));
  EXPECT_EQ(WinWhereX(), 1);
  EXPECT_EQ(WinWhereY(), 1);
  EXPECT_EQ(ScreenRowText(1).substr(1, 78), std::string(78, ' '));  // nothing scrolled
  SelectWindow(status);
  // This window has a single inner row, screen row 21, so row 3 is screen row 23, just below the
  // frame.
  WinGotoXY(1, 3);
  Con << "keys";
  EXPECT_EQ(ScreenRowText(23).substr(1, 4), "keys");
}

TEST_F(WindowsTest, ClearToEndOfLineAndHighlight) {
  Window status;
  OpenWindow(status, 1, 21, 80, 23, 0, 0);
  WinGotoXY(1, 1);
  SetAttr(7);
  Con << std::string(78, 'h');
  WinGotoXY(1, 1);
  SetAttr(0x1F);
  // Clears with the current attribute up to the frame and leaves the cursor where it was.
  WinClearEol();
  EXPECT_EQ(ScreenRowText(21).substr(1, 78), std::string(78, ' '));
  EXPECT_EQ(ScreenRowAttrs(21).substr(1, 78), std::string(78, '\x1F'));
  EXPECT_EQ(CellChar(79, 21), 0xB3);  // the frame stays
  EXPECT_EQ(WinWhereX(), 1);
  Con << "label";
  HighlightSpan(1, 3, 1, 63);
  EXPECT_EQ(ScreenRowText(21).substr(1, 5), "label");
  EXPECT_EQ(AttrLegendRow(21, {{63, 'H'}, {0x1F, '.'}, {0, '_'}}).substr(0, 7), "_HHH...");
  auto before = Snapshot();
  // A span whose end lies before its start is empty, and column 79 is already the frame, past the
  // 78 inner columns, so neither call may change a cell.
  HighlightSpan(5, 4, 1, 63);
  WinGotoXY(79, 1);
  WinClearEol();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(WindowsTest, TwentiethOpenWindowStops) {
  static Window windows[20];
  // The last of the nineteen starts at column 19, so its first inner cell is screen column 19
  // counted from 0, where the message is looked for. CurrentWindow still points into the array
  // when the test ends, hence static.
  for (int i = 0; i < 19; ++i) OpenWindow(windows[i], int16_t(1 + i), 1, int16_t(40 + i), 8, 7, 7);
  Window* before = CurrentWindow;
  try {
    OpenWindow(windows[19], 30, 10, 50, 15, 7, 7);
    // Reached only if the call returns; FAIL then leaves the test.
    FAIL() << "no stop";
  } catch (const HaltCalled& h) {
    EXPECT_EQ(h.Code, 1);
  }
  EXPECT_EQ(CurrentWindow, before);
  // The message was written in the window current before the call, at its cursor.
  EXPECT_EQ(ScreenRowText(1).substr(19, 23), "Too many opened windows");
}

TEST_F(WindowsTest, FiftyFirstPushDataAreaStops) {
  for (int i = 0; i < 50; ++i) PushDataArea();
  EXPECT_EQ(DataAreaStack.Depth, 50);
  // Places the message on screen row 4, counted from 0.
  WinGotoXY(1, 5);
  try {
    PushDataArea();
    FAIL() << "no stop";
  } catch (const HaltCalled& h) {
    EXPECT_EQ(h.Code, 1);
  }
  EXPECT_EQ(ScreenRowText(4).substr(0, 26), "Too many pushed data areas");
  for (int i = 0; i < 50; ++i) PopDataArea();
}

TEST_F(WindowsTest, DataAreaRestoresCursorsAttributesAndFollowing) {
  Window main, status;
  OpenWindow(main, 1, 1, 80, 20, 0, 0);
  OpenWindow(status, 1, 21, 80, 23, 0, 0);
  SetAttr(0x17);
  WinGotoXY(3, 1);
  SelectWindow(main);
  SetAttr(0x2A);
  WinGotoXY(30, 4);
  EngineState before;
  // Copied bytewise, since an assignment need not copy padding and memcmp compares it too.
  std::memcpy(&before, &Engine, sizeof before);
  PopDataArea();  // nothing pushed: nothing changes
  EXPECT_EQ(std::memcmp(&before, &Engine, sizeof before), 0);
  PushDataArea();
  // From here to the pop, the following, the window, the attribute and the cursor are all changed,
  // so each has to be restored for the bytes to match.
  SetCursorFollow(false);
  SelectWindow(status);
  SetAttr(0x55);
  Con << "typed text";
  WinGotoXY(9, 9);
  PopDataArea();
  EXPECT_EQ(std::memcmp(&before, &Engine, sizeof before), 0);
  EXPECT_EQ(CurrentWindow, &main);
  EXPECT_TRUE(Engine.CursorFollow);
  EXPECT_EQ(ScreenRowText(21).substr(3, 10), "typed text");  // the cells stay
}

TEST_F(WindowsTest, LongStatementsArriveInOrder) {
  std::string text;
  // At 80 columns the letters fill three rows and 60 cells of a fourth, and the number follows
  // directly, 305 characters in all.
  for (int i = 0; i < 300; ++i) text.push_back(char('a' + i % 26));
  WinGotoXY(1, 1);
  Con << text << 12345;
  std::string got = ScreenRowText(0) + ScreenRowText(1) + ScreenRowText(2) + ScreenRowText(3);
  EXPECT_EQ(got.substr(0, 305), text + "12345");
  WinGotoXY(1, 10);
  WinOutput << "through WinOutput";
  EXPECT_EQ(ScreenRowText(9).substr(0, 17), "through WinOutput");
}

}  // namespace
