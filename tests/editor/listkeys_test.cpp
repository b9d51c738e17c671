// The keys of the item list: every key that does anything there is a row of the one table
// of list keys, and the keys box (F9) names it on its line.
#include <set>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// What a run left behind: its exit code, every cell, the terminal cursor and STRINGS.DAT.
struct RunResult {
  int Code;
  std::vector<std::string> Cells;
  int CursorCol, CursorRow;
  std::string Strings;
  bool operator==(const RunResult&) const = default;
};

struct ListKeysRun : EditorRun {
  // Page 2 with the highlight on its second item, so that every move, page key and box
  // key has something to change; then the given key, if any.
  RunResult RunWith(int code) {
    Restart();
    UseDefinitions(DefinitionsText());
    UseStrings(StringsBytes({}));
    PushScript("{PgDn}{Down}");
    if (code >= 0) PushKeyCode(static_cast<KeyCode>(code));
    RunResult r;
    r.Code = Run("");
    for (int row = 0; row < 25; ++row) r.Cells.push_back(ScreenRowText(row) + ScreenRowAttrs(row));
    r.CursorCol = Cues.CursorCol;
    r.CursorRow = Cues.CursorRow;
    r.Strings = StringsFile();
    return r;
  }
};

// The keys box's line of a table row as text: lines 1 to 6 stand on screen rows 2 to 7 on
// the left (from column 2), lines 7 to 12 on the same rows on the right (from column 44);
// each with the blank in front of it.
std::string BoxLineText(int line) {
  const int row = 2 + (line - 1) % 6;
  return line <= 6 ? CellsText(row, 1, 43) : CellsText(row, 43, 78);
}

TEST_F(ListKeysRun, EveryKeyThatActsIsARowOfTheTableAndTheKeysBoxNamesIt) {
  const RunResult untouched = RunWith(-1);
  ASSERT_EQ(untouched.Code, WaitingForKey);
  ASSERT_EQ(HighlightRow(), 3);

  std::set<const ListKey*> acted;
  for (int code = 0; code <= 255; ++code) {
    if (RunWith(code) == untouched) continue;
    SCOPED_TRACE("key code " + std::to_string(code));
    const ListKey* key = FindListKey(static_cast<KeyCode>(code));
    ASSERT_NE(key, nullptr) << "acts in the list but is no row of ListKeys";
    acted.insert(key);
  }
  // And no row of the table is dead.
  for (const ListKey& key : ListKeys)
    EXPECT_EQ(acted.count(&key), 1u) << "no key of row " << key.BoxName << " acts";

  // Each row that acted, and every row of the table, stands on its line of the keys box.
  Restart();
  UseDefinitions(DefinitionsText());
  UseStrings(StringsBytes({}));
  ASSERT_EQ(Run("{F9}"), WaitingForKey);
  std::vector<std::string> lines;
  for (int line = 1; line <= 12; ++line) lines.push_back(BoxLineText(line));
  for (const ListKey& key : ListKeys) {
    SCOPED_TRACE(std::string(key.BoxName));
    ASSERT_GE(key.BoxLine, 1);
    ASSERT_LE(key.BoxLine, 12);
    EXPECT_NE(lines[key.BoxLine - 1].find(" " + std::string(key.BoxName) + " "), std::string::npos)
        << "keys box line " << int(key.BoxLine) << ": \"" << lines[key.BoxLine - 1] << "\"";
  }
  EXPECT_EQ(Trimmed(lines[0]), " \x18 \x19 \x1B \x1A Home End  move");
  EXPECT_EQ(Trimmed(lines[2]), " F1, or a letter   edit the text");
}

}  // namespace
}  // namespace editortest
