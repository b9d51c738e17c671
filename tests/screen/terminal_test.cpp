// The terminal layer's frames, rendered into memory: what present sends for a change.
#include "screen/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/engine.h"
#include "screen/terminal_internal.h"
#include "tests/support/cells.h"

namespace {

// A blank screen in attribute 7 already shown, the cursor at (col, row).
void ShownBlank(int colours, int col, int row) {
  TermSetRendering(colours, true);
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, ' ', 7);
  TermSetCursor(col, row);
  TermInvalidate();
  std::string first;
  TermPresentTo(first);
}

struct Change {
  int Col, Row;
  uint8_t Ch, Attr;
};

TEST(TerminalFrames, SendOnlyWhatChanged) {
  struct Case {
    const char* Name;
    int Colours;
    int FromCol, FromRow;          // cursor of the frame already shown
    std::vector<Change> Changes;
    int ToCol, ToRow;              // cursor of the new frame
    bool Bell;
    const char* Bytes;
  } cases[] = {
      {"nothing changed", 16, 0, 0, {}, 0, 0, false, ""},
      {"cursor only", 16, 0, 0, {}, 4, 2, false, "\x1b[3;5H"},
      {"one cell", 16, 0, 0, {{10, 5, 'A', 7}}, 0, 0, false, "\x1b[6;11HA\x1b[H"},
      {"typed at the cursor", 16, 10, 5, {{10, 5, 'x', 7}}, 11, 5, false, "x"},
      {"new colours", 16, 0, 0, {{0, 1, 'B', 0x1F}}, 0, 0, false, "\r\n\x1b[97;44mB\x1b[H"},
      {"blink bit not shown", 16, 0, 0, {{0, 1, 'B', 0x9F}}, 0, 0, false, "\r\n\x1b[97;44mB\x1b[H"},
      {"bright as bold on 8 colours", 8, 0, 0, {{0, 1, 'C', 0x0E}}, 0, 0, false, "\r\n\x1b[1;33mC\x1b[H"},
      {"bold off again on 8 colours", 8, 0, 0, {{0, 1, 'C', 0x0E}, {1, 1, 'D', 0x02}}, 0, 0, false,
       "\r\n\x1b[1;33mC\x1b[22;32mD\x1b[H"},
      {"a blank in another foreground looks the same", 16, 0, 0, {{5, 1, ' ', 0x0C}}, 0, 0, false, ""},
      {"a blank keeps the pen's foreground", 16, 0, 0, {{4, 1, 'Q', 0x1E}, {5, 1, ' ', 0x1C}}, 0, 0, false,
       "\x1b[2;5H\x1b[93;44mQ \x1b[H"},
      {"right of the cursor a blank takes its colour", 16, 0, 0, {{5, 0, ' ', 0x0C}}, 0, 0, false,
       "\x1b[5C\x1b[91m \r"},
      {"short gaps are written over", 16, 0, 0, {{3, 0, 'X', 7}, {5, 0, 'X', 7}}, 0, 0, false, "   X X\r"},
      {"long gap is a move", 16, 0, 0, {{1, 0, 'X', 7}, {30, 0, 'Y', 7}}, 31, 0, false, " X\x1b[28CY"},
      {"next row", 16, 0, 0, {{79, 0, 'E', 7}, {0, 1, 'F', 7}}, 1, 1, false, "\x1b[79CE\r\nF"},
      {"glyph as UTF-8, blanks written over", 16, 0, 0, {{2, 0, 0xC9, 7}}, 3, 0, false, "  \xE2\x95\x94"},
      {"bell", 16, 0, 0, {}, 0, 0, true, "\a"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    ShownBlank(k.Colours, k.FromCol, k.FromRow);
    for (const Change& c : k.Changes) Put(c.Col, c.Row, c.Ch, c.Attr);
    TermSetCursor(k.ToCol, k.ToRow);
    if (k.Bell) TermBell();
    std::string frame;
    TermPresentTo(frame);
    EXPECT_EQ(frame, k.Bytes);
    std::string again;
    TermPresentTo(again);
    EXPECT_EQ(again, "") << "a second present with nothing new sends nothing";
  }
}

TEST(TerminalFrames, FullRepaintClearsAndSendsEveryCellThatIsNotBlank) {
  ShownBlank(16, 0, 0);
  TermSetRendering(16, true, false);  // a terminal that clears in its own colours: every cell
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) Put(c, r, 'a' + (c + r) % 26, 0x1E);
  TermInvalidate();
  std::string frame;
  TermPresentTo(frame);
  const std::string head = "\x1b[0m\x1b[H\x1b[2J\x1b[0;93;44m";
  ASSERT_EQ(frame.rfind(head, 0), 0u) << frame.substr(0, 40);
  size_t letters = 0;
  for (char ch : frame.substr(head.size())) letters += ch >= 'a' && ch <= 'z';
  EXPECT_EQ(letters, static_cast<size_t>(ScreenCells));

  // Clearing in the colour in force: blanks on black need not be sent.
  TermSetRendering(16, true, true);
  for (int c = 0; c < ScreenColumns; ++c) Put(c, 3, ' ', 0x0F);
  TermInvalidate();
  frame.clear();
  TermPresentTo(frame);
  const std::string bceHead = "\x1b[0;37;40m\x1b[H\x1b[2J\x1b[93;44m";
  ASSERT_EQ(frame.rfind(bceHead, 0), 0u) << frame.substr(0, 40);
  letters = 0;
  for (char ch : frame.substr(bceHead.size())) letters += ch >= 'a' && ch <= 'z';
  EXPECT_EQ(letters, static_cast<size_t>(ScreenCells - ScreenColumns));
}

TEST(TerminalFrames, WithoutUtf8GlyphsAreAscii) {
  ShownBlank(16, 0, 0);
  TermSetRendering(16, false);
  Put(0, 0, 0xDA, 7);
  Put(1, 0, 0xC4, 7);
  Put(2, 0, 0xBF, 7);
  TermSetCursor(3, 0);
  std::string frame;
  TermPresentTo(frame);
  EXPECT_EQ(frame, "+-+");
}

TEST(TerminalHeadless, ShowsNothingGivesNoKeysAndRecordsTheCursor) {
  EXPECT_FALSE(TermIsReal());
  TermSetCursor(12, 7);
  TermPresent();
  int col = -1, row = -1;
  TermCursor(col, row);
  EXPECT_EQ(col, 12);
  EXPECT_EQ(row, 7);
  KeyPress keys[4];
  EXPECT_EQ(TermFetchKeys(keys, 4, 0), 0u);
  EXPECT_EQ(TermFetchKeys(keys, 4, -1), 0u);
  TermFinish();
  EXPECT_FALSE(TermIsReal());
}

}  // namespace
