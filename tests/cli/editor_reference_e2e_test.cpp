// vlmstr --reference=FILE: the editor's F2 shows and puts back FILE's prompt instead of
// the built-in default, and F4 compares with it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"
#include "tests/support/board.h"

namespace {

// A board with definitions but no STRINGS.DAT: the editor starts from the built-in prompts, and a
// refused start can be told by the file still being absent.
struct RefBoard : BoardDir {
  RefBoard() : BoardDir({.Definitions = SampleDefinitions()}, "vlmstr-cli") {}
};

// Waits until no row of the screen shows text.
bool Gone(PtyProgram& p, const std::string& text) {
  // Keys sent after this returns true reach the screen below the closed window, not the window
  // itself.
  return p.WaitFor([&] { return !p.View.Contains(text); });
}

TEST(EditorReference, F2AndF4UseTheReferenceFile) {
  // A text export listing one prompt, and a PO file translating the same one.
  const std::string text = " 2 File to view                        \"Datei: |**\"\n";
  // The entry with the empty msgid is the PO header, which declares the charset. In the next one
  // msgctxt carries the item number and name that begin the export line, msgid the built-in prompt
  // and msgstr the reference's.
  const std::string po =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "msgctxt \"2 File to view\"\nmsgid \"|07F|15ile to view|07: |08|**\"\nmsgstr \"Datei: |**\"\n";
  // Both formats must give the same screens and the same saved bytes. Each pass saves, so each
  // needs its own board.
  for (const std::string& reference : {text, po}) {
    SCOPED_TRACE(reference);
    RefBoard board;
    WriteFile(board / "ref", reference);
    PtyProgram p;
    PtyOptions o;
    // The name is relative and is found through the working directory, which is the board here.
    o.Argv = {VLMSTR_PATH, "--reference=ref"};
    o.Cwd = board.Path;
    ASSERT_TRUE(p.Start(o)) << p.Error;
    ASSERT_TRUE(p.WaitForText("ESC: exit")) << p.View.Dump();
    p.SendKey(VTERM_KEY_FUNCTION(4));
    // The reference lists item 2 alone; the 79 items it leaves out must not count as differing.
    ASSERT_TRUE(p.WaitForText("1 item differs.")) << p.View.Dump();
    EXPECT_TRUE(p.WaitForText(" the reference ")) << p.View.Dump();
    EXPECT_TRUE(p.WaitForText("Tab: reference/as loaded")) << p.View.Dump();
    p.SendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(Gone(p, "What changed")) << p.View.Dump();
    // Down goes from item 1 to item 2, the one prompt the reference holds.
    p.SendKey(VTERM_KEY_DOWN);
    p.SendKey(VTERM_KEY_FUNCTION(2));
    ASSERT_TRUE(p.WaitForText("Reference:")) << p.View.Dump();
    EXPECT_TRUE(p.WaitForText("Datei: |**")) << p.View.Dump();
    EXPECT_TRUE(p.WaitForText("Enter: put the reference back")) << p.View.Dump();
    p.SendKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(Gone(p, "Reference:")) << p.View.Dump();
    p.SendKey(VTERM_KEY_FUNCTION(4));
    ASSERT_TRUE(p.WaitForText("No prompt differs from the reference.")) << p.View.Dump();
    p.SendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(Gone(p, "What changed")) << p.View.Dump();
    p.SendKey(VTERM_KEY_FUNCTION(10));
    ASSERT_TRUE(p.WaitExit());
    EXPECT_TRUE(WIFEXITED(p.Status) && WEXITSTATUS(p.Status) == 0);
    const std::string strings = ReadFile(board / "STRINGS.DAT");
    ASSERT_EQ(strings.size(), 6486u);
    // Item 2 is in the second slot, at 6 + 81 = 87. The literal is split after \x0A because the D
    // and a of "Datei" are hexadecimal digits and would be read as part of the escape.
    EXPECT_EQ(strings.substr(6 + 81, 11), "\x0A""Datei: |**");
  }
}

TEST(EditorReference, AReferenceItCannotUseEndsBeforeTheScreen) {
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Err;
  } cases[] = {
      {{"--reference=none"}, 8, "vlmstr: none: No such file or directory\n"},
      {{"--reference=bad"}, 8,
       "bad:1:1: expected an item number at the start of the line\n"
       "vlmstr: bad: cannot be used as the reference (a STRINGS.DAT, a text export or a PO file)\n"},
      {{"--reference=bad", "check"}, 2,
       "vlmstr: --reference is for the editor; the commands take no reference\n"
       "Try 'vlmstr --help' for more information.\n"},
      {{"--reference"}, 2, "vlmstr: option --reference needs a file\nTry 'vlmstr --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    RefBoard board;
    WriteFile(board / "bad", "rubbish\n");
    const RunResult r = RunProgram(VLMSTR_PATH, c.Args, {.Cwd = board.Path});
    EXPECT_EQ(r.Code, c.Code);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_FALSE(std::filesystem::exists(board / "STRINGS.DAT"));
  }
}

}  // namespace
