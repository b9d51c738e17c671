// The main loop's ways out: the abort question, F10 with the sign-off screen, and a
// failed save that keeps the editor running with its edits.
#include <fcntl.h>

#include "data/save_seam.h"
#include "data/strings_file.h"
#include "tests/editor/editor_fixture.h"

namespace editortest {
namespace {

// Serves as the file before a run and as the byte-for-byte reference after it.
std::string Original() { return StringsBytes({{0, "First prompt text"}, {44, "Slot forty-four"}}); }

// Expects the sign-off text to fill row 1 (6 characters and 74 blanks make the 80 columns), the
// rest of the screen to be cleared and no window to be left on the stack.
void ExpectSignOffScreen() {
  EXPECT_EQ(RowText(1), "xR/QB!" + std::string(74, ' '));
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(AttrAt(c, 1), 3);
  for (int r = 2; r <= 25; ++r) EXPECT_TRUE(RowBlank(r)) << "row " << r;
  EXPECT_EQ(WindowStack.Depth, 0);
}

TEST_F(EditorRun, EscShowsTheAbortBoxWithNoHighlighted) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  EXPECT_EQ(Run("{Down}{Esc}"), WaitingForKey);
  EXPECT_EQ(RowText(11, 21, 42), "   Abort Configuration");
  EXPECT_EQ(AttrAt(24, 11), 15);
  EXPECT_EQ(RowText(13, 21, 25), " Yes ");
  EXPECT_EQ(AttrAt(21, 13), 7);
  EXPECT_EQ(RowText(13, 43, 46), " No ");
  // No carries the list's highlight attribute 63 while Yes has the plain 7, so a bare Enter stays
  // in the editor.
  EXPECT_EQ(AttrAt(43, 13), 63);
  EXPECT_EQ(CharAt(18, 10), 0xDA);
  EXPECT_EQ(AttrAt(18, 10), 8);
  EXPECT_TRUE(RowBlank(22, 2, 79)) << "Esc leaves the help line blank";
}

// Enter and Esc both take the highlighted answer, which is why {Left}{Esc} leaves and {Right}{Esc}
// stays. The letters n and N only move the highlight; a key such as q or F1 leaves it on No.
TEST_F(EditorRun, AbortAnswers) {
  struct Case {
    const char* Script;
    // 0 when the editor ended, WaitingForKey when the script ran out with the editor still asking
    // for a key.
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
    // The edit was already accepted with Enter, so this shows that it lives in memory until F10.
    EXPECT_EQ(StringsFile(), Original()) << "leaving by Esc writes nothing";
    if (c.Code == 0) {
      ExpectSignOffScreen();
    } else {
      EXPECT_EQ(AttrAt(6, 4), 63) << "back in the list on the same item";
      EXPECT_EQ(RowText(11, 2, 13), " 9.  Item 9 ") << "the box is gone";
      // These columns held Yes and No. Item 11 has no text in Original, so nothing else may stand
      // here.
      EXPECT_TRUE(RowBlank(13, 21, 46)) << "the box is gone";
    }
  }
}

TEST_F(EditorRun, F10WritesTheEditIntoItsSlotAndEnds) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  // Item 43 is on page 3 and lives in slot 44.
  EXPECT_EQ(Run("{Enter}New{Enter}{PgDn}{PgDn}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}X{Enter}{F10}"), 0);
  std::string expected = Original();
  // A slot takes 81 bytes behind a 6-byte start: a length byte, then the text. Only the length and
  // the new letters change, so "st prompt text" stays in the file behind New. Slot 44 has its
  // length at 6 + 81 * 44 = 3570 and its first letter at 3571.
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
// Counts every open made through SaveSys, whatever its path, and passes the call on to the real
// one once the count is used up.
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
    // SaveSys and FailingOpens outlive the fixture, so both are put back or later tests would save
    // through FailOpen.
    SaveSys = RealSaveSysCalls();
    FailingOpens = 0;
    EditorRun::TearDown();
  }
};

TEST_F(FailingSave, FailedSaveIsReportedAndTheEditorGoesOn) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  // Far more than one save needs, so no later open in this run gets through.
  FailingOpens = 1000;
  EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}"), WaitingForKey);
  // The cause follows the message, in the system's words.
  EXPECT_EQ(Trimmed(RowText(23, 2, 79)), "Error saving STRINGS.DAT*  Too many open files*  Press any key...");
  EXPECT_EQ(AttrAt(2, 23), 8);
  // The text starts in column 2. The cause follows 27 characters later, in column 29, and "Press
  // any key..." 49 characters later, in column 51, where the attribute changes to 15.
  EXPECT_EQ(AttrAt(29, 23), 8);
  EXPECT_EQ(AttrAt(51, 23), 15);
  EXPECT_EQ(StringsFile(), Original());
}

TEST_F(FailingSave, AfterAFailedSaveTheEditsAreKeptForTheNextF10) {
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  FailingOpens = 1000;
  EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}{Down}"), WaitingForKey);
  EXPECT_EQ(AttrAt(6, 3), 63) << "the key after the message is taken by it";
  EXPECT_TRUE(RowBlank(23, 2, 79));
  EXPECT_EQ(Strings->Prompts[0].Str(), "Kept");

  Restart();
  UseDefinitions(DefinitionsText());
  UseStrings(Original());
  FailingOpens = 1;
  // The single failure stops the first F10, the message takes the {Enter}, and the second F10
  // reaches the real open. The slot is then read from the file, not from memory.
  EXPECT_EQ(Run("{Enter}Kept{Enter}{F10}{Enter}{F10}"), 0);
  EXPECT_EQ(SlotText(StringsFile(), 0), "Kept");
  ExpectSignOffScreen();
}

}  // namespace
}  // namespace editortest
