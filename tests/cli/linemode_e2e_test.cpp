// vlmstr --line at a terminal: lines read in the terminal's own canonical mode, a save that
// meets a file changed on disk; the line mode without --line where the full screen cannot
// serve or is not wanted; and set refused while an editor holds the board.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "base/halt.h"
#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"
#include "tests/support/board.h"
#include "tests/support/terminfo.h"

namespace {

struct PtyBoard : BoardDir {
  PtyBoard() : BoardDir({.Definitions = SampleDefinitions()}, "vlmstr-cli") {}
  bool Start(PtyProgram& p, std::vector<std::string> args, const std::string& term = "xterm-256color",
             const std::vector<std::string>& env = {}) const {
    PtyOptions o;
    args.insert(args.begin(), VLMSTR_PATH);
    o.Argv = args;
    o.Cwd = Path;
    o.Term = term;
    o.Env = env;
    return p.Start(o);
  }
  // Item 12's slot (slot 11) as stored: its length byte and text.
  std::string Item12() const {
    const std::string slot = ReadFile(*this / "STRINGS.DAT").substr(6 + 11 * 81, 81);
    return slot.substr(0, 1 + static_cast<unsigned char>(slot[0]));
  }
};

TEST(LineModeAtATerminal, TheTerminalsEraseKeyWorksAndNothingIsDrawn) {
  PtyBoard b;
  PtyProgram p;
  ASSERT_TRUE(b.Start(p, {"--line"})) << p.Error;
  ASSERT_TRUE(p.WaitForText("[ok, 0 unsaved]")) << p.View.Dump();
  // The erase key (DEL here) is the terminal's own: the line that arrives is "set 12 Hello".
  p.Send("set 12 Hellp\x7Fo\r");
  ASSERT_TRUE(p.WaitForText("[ok, 1 unsaved]")) << p.View.Dump();
  EXPECT_TRUE(p.WaitForText("\"Hello\"")) << p.View.Dump();
  p.Send("save\r");
  ASSERT_TRUE(p.WaitForText("Saved STRINGS.DAT")) << p.View.Dump();
  p.Send("quit\r");
  ASSERT_TRUE(p.WaitExit());
  EXPECT_EQ(p.ExitCode(), 0);
  EXPECT_EQ(b.Item12(), "\x05Hello");
  // The terminal's modes were never touched.
  EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
}

TEST(LineModeAtATerminal, ASaveThatMeetsAFileChangedOnDiskSaysSoAndSaveBangSaves) {
  PtyBoard b;
  PtyProgram p;
  ASSERT_TRUE(b.Start(p, {"--line"})) << p.Error;
  ASSERT_TRUE(p.WaitForText("[ok, 0 unsaved]")) << p.View.Dump();
  p.Send("set 12 Mine\r");
  ASSERT_TRUE(p.WaitForText("[ok, 1 unsaved]")) << p.View.Dump();
  // Someone else writes the file meanwhile (none was there at the start).
  {
    std::string bytes(6486, '\0');
    const unsigned char version[6] = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};
    bytes.replace(0, 6, reinterpret_cast<const char*>(version), 6);
    bytes.replace(6 + 11 * 81, 6, "\x05Their");
    WriteFile(b / "STRINGS.DAT", bytes);
  }
  p.Send("save\r");
  ASSERT_TRUE(p.WaitForText("STRINGS.DAT changed on disk since it was loaded; save! saves anyway")) << p.View.Dump();
  ASSERT_TRUE(p.WaitForText("[failed, 1 unsaved]")) << p.View.Dump();
  EXPECT_EQ(b.Item12(), "\x05Their");
  p.Send("save!\r");
  ASSERT_TRUE(p.WaitForText("Saved STRINGS.DAT")) << p.View.Dump();
  ASSERT_TRUE(p.WaitForText("[ok, 0 unsaved]")) << p.View.Dump();
  p.Send("list 11-13\r");
  ASSERT_TRUE(p.WaitForText("13 Upload file name")) << p.View.Dump();
  p.Send("quit\r");
  ASSERT_TRUE(p.WaitExit());
  EXPECT_EQ(p.ExitCode(), 1);  // the first save failed
  EXPECT_EQ(b.Item12(), "\x04Mine");
  // What went to the terminal (the echo of the lines typed included): text and line ends only.
  for (size_t i = 0; i < p.Output.size(); ++i) {
    const auto c = static_cast<unsigned char>(p.Output[i]);
    ASSERT_TRUE(c >= 32 || c == '\r' || c == '\n') << "byte " << static_cast<int>(c) << " at " << i;
  }
}

// Started without --line: the line mode after one line saying why (said, else the full
// screen), the terminal's modes untouched; quit ends it.
void ExpectStart(const PtyBoard& b, const std::string& term, const std::vector<std::string>& env, const char* said) {
  PtyProgram p;
  ASSERT_TRUE(b.Start(p, {}, term, env)) << p.Error;
  if (said == nullptr) {
    ASSERT_TRUE(p.WaitForText("Press Enter to go on")) << p.View.Dump();
    EXPECT_EQ(p.Output.find("line mode"), std::string::npos);
    return;
  }
  ASSERT_TRUE(p.WaitForText("[ok, 0 unsaved]")) << p.View.Dump();
  EXPECT_EQ(p.Output.rfind(std::string(said) + "\r\nvlmstr line mode: STRINGS.DAT", 0), 0u) << p.Output;
  p.Send("quit\r");
  ASSERT_TRUE(p.WaitExit());
  EXPECT_EQ(p.ExitCode(), 0);
  EXPECT_TRUE(SameModes(p.Initial, p.Modes()));
}

TEST(LineModeAtATerminal, StartsWithoutAskingForADumbTerminalOrWhereAccessibleIsSet) {
  const char* const dumb = "vlmstr: TERM=dumb cannot place the cursor: the line mode in place of the full screen";
  const char* const accessible = "vlmstr: ACCESSIBLE is set: the line mode (ACCESSIBLE=0 gives the full screen)";
  struct Case {
    const char* Name;
    std::string Term;
    std::vector<std::string> Env;
    const char* Said;  // null: the full screen
  } cases[] = {
      {"TERM=dumb", "dumb", {}, dumb},
      {"ACCESSIBLE=1", "xterm-256color", {"ACCESSIBLE=1"}, accessible},
      {"ACCESSIBLE=yes on a dumb terminal", "dumb", {"ACCESSIBLE=yes"}, accessible},
      {"ACCESSIBLE=0", "xterm-256color", {"ACCESSIBLE=0"}, nullptr},
      {"ACCESSIBLE=false", "xterm-256color", {"ACCESSIBLE=false"}, nullptr},
      {"ACCESSIBLE=False", "xterm-256color", {"ACCESSIBLE=False"}, nullptr},
      {"ACCESSIBLE empty", "xterm-256color", {"ACCESSIBLE="}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    PtyBoard b;
    ExpectStart(b, k.Term, k.Env, k.Said);
  }
  // Not at a terminal the full screen's refusal stands, whatever asks for the line mode.
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"ACCESSIBLE=1"}, std::vector<std::string>{"TERM=dumb"}}) {
    SCOPED_TRACE(env[0]);
    PtyBoard b;
    const std::string none;
    const RunResult r = RunProgram(VLMSTR_PATH, {}, {.Cwd = b.Path, .Env = env, .Input = &none});
    EXPECT_EQ(r.Code, ExitNoTerminal);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("must be a terminal"), std::string::npos) << r.Err;
  }
}

// A terminal type of the sysop's own whose entry has no cursor addressing.
TEST(LineModeAtATerminal, StartsWithoutAskingWhereTheTerminalCannotPlaceTheCursor) {
  PtyBoard b;
  const std::string terminfo = b / "terminfo";
  std::string why;
  if (!CompileTerminfo(terminfo, "vlm-nocup|a printing terminal,\n  am, cols#80, lines#25, bel=^G, cr=\\r, cud1=\\n,\n",
                       why))
    GTEST_SKIP() << why;
  ExpectStart(b, "vlm-nocup", {"TERMINFO=" + terminfo},
              "vlmstr: TERM=vlm-nocup cannot place the cursor: the line mode in place of the full screen");
}

// The editor holds the board: set refuses with the lock's code and writes nothing.
TEST(SetWhileTheEditorIsOpen, IsRefusedWithTheLocksCode) {
  PtyBoard b;
  PtyProgram p;
  ASSERT_TRUE(b.Start(p, {})) << p.Error;
  ASSERT_TRUE(p.WaitForText("Press Enter to go on")) << p.View.Dump();
  const std::string before = ReadFile(b / "STRINGS.DAT");
  const RunResult r = RunProgram(VLMSTR_PATH, {"-C", b.Path, "set", "12", "Sneaked in"});
  EXPECT_EQ(r.Code, 6) << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("vlmstr: "), std::string::npos) << r.Err;
  EXPECT_EQ(ReadFile(b / "STRINGS.DAT"), before);
}

}  // namespace
