// The main loop's ways out: the abort question, F10 with the sign-off screen, and a
// failed save that keeps the editor running with its edits.
#include <fcntl.h>

#include "data/save_seam.h"
#include "data/strings_file.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// Slot 44 is filled because item 43 is bound to it, so the save test overwrites a text that is
// already there.
std::string Original() { return StringsBytes({{0, "First prompt text"}, {44, "Slot forty-four"}}); }

// The screen must hold the six sign-off characters and nothing else, and no window may be left
// open on the stack.
void ExpectSignOffScreen() {
  EXPECT_EQ(CellsText(0), "xR/QB!" + std::string(74, ' '));
  for (int c = 0; c <= 5; ++c) EXPECT_EQ(CellAttr(c, 0), 3);
  for (int r = 1; r <= 24; ++r) EXPECT_TRUE(CellsBlank(r)) << "row " << r;
  EXPECT_EQ(WindowStack.Depth, 0);
}

TEST_F(EditorRun, EscShowsTheAbortBoxWithNoHighlighted) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  EXPECT_EQ(Run("{Down}{Esc}"), WaitingForKey);
  EXPECT_EQ(CellsText(10, 20, 41), "   Abort Configuration");
  // The title starts after three blanks, so its first letter is at column 23.
  EXPECT_EQ(CellAttr(23, 10), 15);
  EXPECT_EQ(CellsText(12, 20, 24), " Yes ");
  EXPECT_EQ(CellAttr(20, 12), 7);
  EXPECT_EQ(CellsText(12, 42, 45), " No ");
  EXPECT_EQ(CellAttr(42, 12), 63);
  EXPECT_EQ(CellChar(17, 9), 0xDA);
  EXPECT_EQ(CellAttr(17, 9), 8);
  EXPECT_TRUE(CellsBlank(21, 1, 78)) << "Esc leaves the help line blank";
}

TEST_F(EditorRun, AbortAnswers) {
  struct Case {
    const char* Script;
    // Enter and Esc both close the box with the highlighted answer, so Esc after {Left} leaves the
    // editor. The n key only picks No: had it closed the box, the Esc after it would have opened
    // another. Keys such as q and F1 leave the answer alone.
    int Code;
  } cases[] = {
      {"{Enter}Changed{Enter}{Esc}{Left}{Enter}", 0}, {"{Enter}Changed{Enter}{Esc}y{Enter}", 0},
      {"{Enter}Changed{Enter}{Esc}Y{Esc}", 0},        {"{Enter}Changed{Enter}{Esc}{Left}{Esc}", 0},
      {"{Enter}Changed{Enter}{Esc}{Scan2}{Enter}", 0}, {"{Down}{Esc}{Enter}", WaitingForKey},
      {"{Down}{Esc}{Right}{Esc}", WaitingForKey},     {"{Down}{Esc}n{Esc}", WaitingForKey},
      {"{Down}{Esc}{Left}N{Enter}", WaitingForKey},   {"{Down}{Esc}{Left}{Scan3}{Enter}", WaitingForKey},
      {"{Down}{Esc}q{F1}{Enter}", WaitingForKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    Restart();
    UseDefinitions(DefinitionsText());
    UseStrings(Original());
    EXPECT_EQ(Run(c.Script), c.Code);
    // The scripts that leave have changed item 1 in memory first, so an unwanted save would show
    // here.
    EXPECT_EQ(StringsFile(), Original()) << "leaving by Esc writes nothing";
    if (c.Code == 0) {
      ExpectSignOffScreen();
    } else {
      // The scripts that stay moved down once before Esc, so the highlight belongs on row 3, not
      // on the first item.
      EXPECT_EQ(CellAttr(5, 3), 63) << "back in the list on the same item";
      EXPECT_EQ(CellsText(10, 1, 12), " 9.  Item 9 ") << "the box is gone";
      EXPECT_TRUE(CellsBlank(12, 20, 45)) << "the box is gone";
    }
  }
}

TEST_F(EditorRun, F10WritesTheEditIntoItsSlotAndEnds) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  // Item 43 is on page 3 and lives in slot 44.
  EXPECT_EQ(Run("{Enter}New{Enter}{PgDn}{PgDn}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}X{Enter}{F10}"), 0);
  // A slot takes 81 bytes after a 6-byte header: a length byte and 80 characters. Slot 44
  // therefore starts at 6 + 81 * 44 = 3570. Only the length and the new characters change; the
  // rest of the old text stays behind them in the file.
  std::string expected = Original();
  expected[6] = 3;
  expected.replace(7, 3, "New");
  expected[6 + 81 * 44] = 1;
  expected[7 + 81 * 44] = 'X';
  EXPECT_EQ(StringsFile(), expected);
  ExpectSignOffScreen();
}

TEST_F(EditorRun, F10WithoutChangesRewritesTheSameBytes) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  EXPECT_EQ(Run("{PgDn}{F10}"), 0);
  EXPECT_EQ(StringsFile(), Original());
}

// Opening STRINGS.DAT for the save fails as often as this says.
int FailingOpens = 0;
// Counts down one refusal per call and then passes calls on to the real open. EMFILE is the source
// of the words "Too many open files" on the message row.
int FailOpen(int dir, const char* path, int flags, mode_t mode) {
  if (FailingOpens > 0) {
    --FailingOpens;
    errno = EMFILE;
    return -1;
  }
  return RealSaveSysCalls().OpenAt(dir, path, flags, mode);
}

struct FailingSave : EditorRun {
  void SetUp() override {
    EditorRun::SetUp();
    SaveSys.OpenAt = &FailOpen;
  }
  void TearDown() override {
    // SaveSys is shared by the whole program, so the real calls go back in before other tests
    // save; the counter may still be far from zero.
    SaveSys = RealSaveSysCalls();
    FailingOpens = 0;
    EditorRun::TearDown();
  }
};

TEST_F(FailingSave, FailedSaveIsReportedAndTheEditorGoesOn) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  // A count this high outlasts the opens of the save, so no attempt gets through.
  FailingOpens = 1000;
  EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}"), WaitingForKey);
  // The cause follows the message, in the system's words.
  EXPECT_EQ(Trimmed(CellsText(22, 1, 78)), "Error saving STRINGS.DAT*  Too many open files*  Press any key...");
  // The three columns are where the parts of the message begin: 25 characters and two blanks put
  // the cause at column 28, and its 20 characters and two blanks put the key prompt at 50.
  EXPECT_EQ(CellAttr(1, 22), 8);
  EXPECT_EQ(CellAttr(28, 22), 8);
  EXPECT_EQ(CellAttr(50, 22), 15);
  EXPECT_EQ(StringsFile(), Original());
}

TEST_F(FailingSave, AfterAFailedSaveTheEditsAreKeptForTheNextF10) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  FailingOpens = 1000;
  // {Down} only dismisses the message, so the highlight must still be on row 2.
  EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}{Down}"), WaitingForKey);
  EXPECT_EQ(CellAttr(5, 2), 63) << "the key after the message is taken by it";
  EXPECT_TRUE(CellsBlank(22, 1, 78));
  EXPECT_EQ(Strings->Prompts[0].Str(), "Kept");

  Restart();
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  // One refusal fails the first F10 only. {Enter} then dismisses the message, and the second F10
  // must write the edit without it being typed again.
  FailingOpens = 1;
  EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}{Enter}{F10}"), 0);
  EXPECT_EQ(SlotText(StringsFile(), 0), "Kept");
  ExpectSignOffScreen();
}

}  // namespace
}  // namespace editortest
