// Screen engine: writing, wrapping, scrolling and the rectangle operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/engine.h"
#include "screen/terminal.h"
#include "tests/support/halt_catch.h"

namespace {

struct EngineTest : ::testing::Test {
  void SetUp() override {
    CatchHalt();
    InitScreen();
    SetColourTextMode();
  }
  static void Write(const std::string& s) { WindowWrite(s.data(), s.size()); }
  static std::vector<uint8_t> Snapshot() { return {ScreenBuffer, ScreenBuffer + sizeof ScreenBuffer}; }
};

TEST_F(EngineTest, FullScreenFillsEveryCellThenScrollsOnTheWrap) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text.push_back(char('A' + (i / 80) % 26));
  CurrentSlotRef().Attr = 0x1E;
  Write(text.substr(0, 1999));
  // Before the last character nothing has scrolled: row 1 holds 'A'.
  EXPECT_EQ(ScreenRowText(0), std::string(80, 'A'));
  EXPECT_EQ(CurrentSlotRef().CursorX, 80);
  EXPECT_EQ(CurrentSlotRef().CursorY, 25);
  Write(text.substr(1999));
  // The wrap after cell 2000 scrolled everything up one line at once.
  EXPECT_EQ(ScreenRowText(0), std::string(80, 'B'));
  EXPECT_EQ(ScreenRowText(23), std::string(80, 'Y'));
  EXPECT_EQ(ScreenRowText(24), std::string(80, ' '));
  EXPECT_EQ(ScreenRowAttrs(24), std::string(80, '\x1E'));
  EXPECT_EQ(CurrentSlotRef().CursorX, 1);
  EXPECT_EQ(CurrentSlotRef().CursorY, 25);
}

TEST_F(EngineTest, LastInnerCellOfAWindowScrollsOnlyItsInside) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      ScreenBuffer[(r * 80 + c) * 2] = uint8_t('a' + r);
      ScreenBuffer[(r * 80 + c) * 2 + 1] = uint8_t(r);
    }
  ASSERT_EQ(AllocSlot(0, 0, 79, 19), 2);  // inner 78 x 18
  FrameWindow(7);
  for (int row = 1; row <= 18; ++row) {
    SetSlotCursor(1, uint8_t(row));
    Write(std::string(row == 18 ? 77 : 78, char('0' + row % 10)));
  }
  auto before = Snapshot();
  EXPECT_EQ(CurrentSlotRef().CursorX, 78);
  Write("Z");  // the last inner cell of row 18
  EXPECT_EQ(CurrentSlotRef().CursorX, 1);
  EXPECT_EQ(CurrentSlotRef().CursorY, 18);
  auto after = Snapshot();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      size_t i = size_t(r * 80 + c) * 2;
      bool inside = r >= 1 && r <= 18 && c >= 1 && c <= 78;
      if (!inside) {
        EXPECT_EQ(after[i], before[i]) << "outside cell " << c << "," << r;
        EXPECT_EQ(after[i + 1], before[i + 1]);
      } else if (r < 18) {
        // Row r now holds what row r + 1 held (row 18 with its new last cell).
        uint8_t expect = r + 1 == 18 && c == 78 ? uint8_t('Z') : before[i + 160];
        EXPECT_EQ(after[i], expect) << "inner cell " << c << "," << r;
      } else {
        EXPECT_EQ(after[i], ' ');
        EXPECT_EQ(after[i + 1], 7);
      }
    }
}

TEST_F(EngineTest, ControlCharacters) {
  ASSERT_EQ(AllocSlot(9, 4, 30, 10), 2);  // inner 20 x 5
  SetSlotCursor(5, 2);
  CurrentSlotRef().Attr = 0x4F;
  auto before = Snapshot();
  Write("\a");  // bell: no cell, no cursor change
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(CurrentSlotRef().CursorX, 5);
  EXPECT_EQ(CurrentSlotRef().CursorY, 2);

  Write("\n");  // line feed: down one, same column
  EXPECT_EQ(CurrentSlotRef().CursorX, 5);
  EXPECT_EQ(CurrentSlotRef().CursorY, 3);
  EXPECT_EQ(Snapshot(), before);

  Write("\rQ");  // carriage return then a character: column 1 of the same row
  EXPECT_EQ(CellChar(10, 7), 'Q');
  EXPECT_EQ(CurrentSlotRef().CursorX, 2);
  EXPECT_EQ(CurrentSlotRef().CursorY, 3);

  Write("\x08\x09\x01");  // shown as glyphs, one cell each
  EXPECT_EQ(CellChar(11, 7), 0x08);
  EXPECT_EQ(CellChar(12, 7), 0x09);
  EXPECT_EQ(CellChar(13, 7), 0x01);
  EXPECT_EQ(CellAttr(12, 7), 0x4F);
  EXPECT_EQ(CurrentSlotRef().CursorX, 5);
}

TEST_F(EngineTest, LineFeedOnTheLastRowScrollsWithBlanksInTheSlotAttribute) {
  ASSERT_EQ(AllocSlot(0, 0, 11, 3), 2);  // inner 10 x 2
  SetSlotCursor(1, 1);
  CurrentSlotRef().Attr = 0x21;
  Write("first\r\nsecond");
  CurrentSlotRef().Attr = 0x35;
  Write("\n");
  EXPECT_EQ(ScreenRowText(1).substr(1, 10), "second    ");
  EXPECT_EQ(ScreenRowText(2).substr(1, 10), std::string(10, ' '));
  EXPECT_EQ(ScreenRowAttrs(2).substr(1, 10), std::string(10, '\x35'));
  EXPECT_EQ(CurrentSlotRef().CursorY, 2);
  EXPECT_EQ(CurrentSlotRef().CursorX, 7);
}

TEST_F(EngineTest, CursorBelowTheWindowStaysThereAndScrollsTheInside) {
  ASSERT_EQ(AllocSlot(0, 20, 79, 22), 2);  // inner 78 x 1, like the status window
  SetSlotCursor(1, 1);
  Write("help");
  SetSlotCursor(1, 2);  // the frame row below the inside
  Write("\r\n");
  EXPECT_EQ(ScreenRowText(21).substr(1, 4), "    ");
  EXPECT_EQ(CurrentSlotRef().CursorY, 2);
  SetSlotCursor(1, 3);  // below the window
  Write("key bar");
  EXPECT_EQ(ScreenRowText(23).substr(1, 7), "key bar");
}

TEST_F(EngineTest, SlotsAreHandedOutAsAStack) {
  ReleaseSlot();  // only the full screen: nothing changes
  EXPECT_EQ(Engine.TopSlot, 0);
  for (int i = 1; i <= 19; ++i) ASSERT_EQ(AllocSlot(uint8_t(i), 1, uint8_t(i + 10), 5), 2 * i);
  EngineState before;
  std::memcpy(&before, &Engine, sizeof before);
  EXPECT_EQ(AllocSlot(0, 0, 5, 5), -1);
  EXPECT_EQ(std::memcmp(&before, &Engine, sizeof before), 0);
  ReleaseSlot();
  EXPECT_EQ(Engine.TopSlot, 36);
  EXPECT_EQ(AllocSlot(0, 0, 5, 5), 38);
}

TEST_F(EngineTest, FrameOfThreeByThreeKeepsTheCentre) {
  ScreenBuffer[(6 * 80 + 6) * 2] = 'x';
  ScreenBuffer[(6 * 80 + 6) * 2 + 1] = 0x12;
  ASSERT_EQ(AllocSlot(5, 5, 7, 7), 2);
  FrameWindow(0x0F);
  EXPECT_EQ(ScreenRowText(5).substr(5, 3), "\xDA\xC4\xBF");
  EXPECT_EQ(ScreenRowText(6).substr(5, 3), "\xB3x\xB3");
  EXPECT_EQ(ScreenRowText(7).substr(5, 3), "\xC0\xC4\xD9");
  EXPECT_EQ(ScreenRowAttrs(6).substr(5, 3), "\x0F\x12\x0F");
  EXPECT_EQ(CellChar(4, 5), ' ');
  EXPECT_EQ(CellChar(8, 7), ' ');
}

TEST_F(EngineTest, RectangleOperations) {
  Write(std::string(160, 'k'));
  FillAttrRect({3, 1, 6, 2}, 0x70);  // window coordinates of the full screen: screen cols 2-5, rows 0-1
  EXPECT_EQ(ScreenRowText(0), std::string(80, 'k'));
  EXPECT_EQ(AttrLegendRow(0, {{7, '.'}, {0x70, '#'}}), ".." + std::string(4, '#') + std::string(74, '.'));
  EXPECT_EQ(AttrLegendRow(1, {{7, '.'}, {0x70, '#'}}), ".." + std::string(4, '#') + std::string(74, '.'));
  ClearRect({2, 2, 3, 2}, 0x11);
  EXPECT_EQ(ScreenRowText(1).substr(0, 4), "k  k");
  EXPECT_EQ(CellAttr(1, 1), 0x11);
  EXPECT_EQ(CellAttr(2, 1), 0x11);
  auto before = Snapshot();
  ClearRect({5, 2, 4, 2}, 0x11);  // right of left: no cell
  FillAttrRect({3, 3, 3, 2}, 0x11);  // bottom above top: no cell
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(EngineTest, SaveAndRestoreAreExactAfterManyScrolls) {
  for (int i = 0; i < ScreenCells; ++i) {
    ScreenBuffer[i * 2] = uint8_t(i * 7);
    ScreenBuffer[i * 2 + 1] = uint8_t(i * 13);
  }
  auto before = Snapshot();
  ASSERT_EQ(AllocSlot(10, 3, 40, 12), 2);
  std::vector<uint8_t> save(31 * 10 * 2);
  SaveWindow(save.data());
  FrameWindow(0x1F);
  ClearWindow(0x1F);
  CurrentSlotRef().Attr = 0x2E;
  for (int i = 0; i < 300; ++i) Write("scrolling line " + std::to_string(i) + "\r\n");
  EXPECT_NE(Snapshot(), before);
  RestoreWindow(save.data());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(EngineTest, TerminalCursorFollowsOnlyWhenAsked) {
  ASSERT_EQ(AllocSlot(0, 20, 79, 22), 2);
  SetSlotCursor(4, 1);
  PlaceCursor();
  int col = -1, row = -1;
  TermCursor(col, row);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 21);
  Engine.CursorFollow = false;
  Write("abc");
  SetSlotCursor(10, 1);
  TermCursor(col, row);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 21);
  PlaceCursor();
  TermCursor(col, row);
  EXPECT_EQ(col, 10);
  Engine.CursorFollow = true;
  Write("de");
  TermCursor(col, row);
  EXPECT_EQ(col, 12);
}

// The cursor place and the bell are the engine's record for the terminal, apart from the
// state the window manager saves and restores: a restored state does not move the cursor.
TEST_F(EngineTest, CursorPlaceAndBellAreKeptApartFromTheSavedState) {
  Cues.Bell = false;
  Write("a\ab");
  EXPECT_TRUE(Cues.Bell);
  EXPECT_EQ(Cues.CursorCol, 2);
  EXPECT_EQ(Cues.CursorRow, 0);
  const EngineState saved = Engine;
  SetSlotCursor(40, 10);
  PlaceCursor();
  Engine = saved;
  EXPECT_EQ(Cues.CursorCol, 39);
  EXPECT_EQ(Cues.CursorRow, 9);
  Cues.Bell = false;
}

TEST_F(EngineTest, CellsOffTheScreenAreNeverTouched) {
  // An unchecked cursor far below the screen writes nothing at all.
  auto before = Snapshot();
  SetSlotCursor(1, 200);
  Write("beyond");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(CellChar(80, 0), 0);
  EXPECT_EQ(CellChar(0, 25), 0);
}

}  // namespace
