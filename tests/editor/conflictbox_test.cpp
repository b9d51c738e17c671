// resolve's full-screen list, headless: the sides in their colours, a key taking a side
// and moving on, F10 only once each has one, Esc without, and a list longer than the screen.
#include "editor/conflictbox.h"

#include "tests/editor/editor_fixture.h"

namespace {

using namespace editortest;

struct ConflictBoxRun : EditorRun {
  std::vector<ItemConflict> List;
  // count conflicts, items 1, 3, 5, ...; the second has no base; ours of the first is red.
  void Make(int count) {
    List.clear();
    for (int i = 0; i < count; ++i) {
      ItemConflict c{};
      c.Item = 1 + 2 * i;
      c.Name = "Item " + std::to_string(c.Item);
      c.HasBase = i != 1;
      c.Base = "base " + std::to_string(c.Item);
      c.Ours = i == 0 ? std::string("|12Red ours") : "ours " + std::to_string(c.Item);
      c.Theirs = "theirs " + std::to_string(c.Item);
      List.push_back(c);
    }
  }
  // The list on the keys: 1 after F10, 0 after Esc, the Halt code when the keys ran out.
  int Show(std::string_view script) {
    PushScript(script);
    try {
      return ConflictScreen("boards/main/STRINGS.DAT", List) ? 1 : 0;
    } catch (const HaltCalled& h) {
      return h.Code;
    }
  }
  std::string Sides() const {
    std::string s;
    for (const ItemConflict& c : List) s += "-otb"[static_cast<int>(c.Taken)];
    return s;
  }
};

TEST_F(ConflictBoxRun, TheSidesInTheirColoursAndAKeyTakingOne) {
  Make(3);
  EXPECT_EQ(Show(""), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(0, 0, 79)).substr(0, 40), "\xDA\xC4 Conflicts in boards/main/STRINGS.DAT ");
  EXPECT_EQ(Trimmed(CellsText(1, 1, 78)), "3 conflicts, 3 without a side.");
  EXPECT_EQ(Trimmed(CellsText(2, 1, 78)), " 1.  Item 1                                no side yet");
  EXPECT_EQ(CellAttr(5, 2), 63);  // the highlight on the first
  EXPECT_EQ(Trimmed(CellsText(3, 1, 78)), "  base     base 1");
  EXPECT_EQ(Trimmed(CellsText(4, 1, 78)), "  ours     Red ours");
  EXPECT_EQ(CellAttr(12, 4), 12);  // in its own colour
  EXPECT_EQ(Trimmed(CellsText(5, 1, 78)), "  theirs   theirs 1");
  EXPECT_EQ(Trimmed(CellsText(7, 1, 78)), "  base     (none: both sides added the file)");

  // t takes theirs and moves on to the next without a side; b there has no base to take.
  EXPECT_EQ(Show("tb"), WaitingForKey);
  EXPECT_EQ(Sides(), "t--");
  EXPECT_EQ(Trimmed(CellsText(2, 1, 78)), " 1.  Item 1                                takes theirs");
  EXPECT_EQ(CellAttr(3, 5), 63);  // "theirs" marked as taken
  EXPECT_EQ(CellAttr(5, 6), 63);  // the highlight on the second
  EXPECT_EQ(Trimmed(CellsText(22, 1, 78)), "No base: both sides added the file*");

  // F10 waits for every side; Esc leaves with none written.
  Make(3);
  EXPECT_EQ(Show("o{F10}"), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(22, 1, 78)), "2 conflicts have no side yet*  Esc quits without writing.");
  Make(3);
  EXPECT_EQ(Show("ot{Esc}"), 0);
  EXPECT_EQ(Sides(), "ot-");
  Make(3);
  EXPECT_EQ(Show("ot{Down}b{Up}{Up}b{F10}"), 1);
  EXPECT_EQ(Sides(), "btb");
}

TEST_F(ConflictBoxRun, ALongListScrollsWithTheHighlight) {
  Make(8);
  EXPECT_EQ(Show("{End}"), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(2, 1, 78)).substr(0, 11), " 7.  Item 7");
  EXPECT_EQ(Trimmed(CellsText(18, 1, 78)).substr(0, 12), "15.  Item 15");
  EXPECT_EQ(CellAttr(5, 18), 63);
  EXPECT_EQ(Show("{Home}"), WaitingForKey);
  EXPECT_EQ(Trimmed(CellsText(2, 1, 78)).substr(0, 11), " 1.  Item 1");
  EXPECT_EQ(Show("{PgDn}"), WaitingForKey);
  EXPECT_EQ(CellAttr(5, 18), 63);  // the sixth, on the last of five places
}

}  // namespace
