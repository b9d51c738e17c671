// vlmstr --line at a terminal: lines read in the terminal's own canonical mode, a save that
// meets a file changed on disk; and set refused while an editor holds the board.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"
#include "tests/support/board.h"

namespace {

struct PtyBoard : BoardDir {
  PtyBoard() : BoardDir({.Definitions = SampleDefinitions()}, "vlmstr-cli") {}
  bool Start(PtyProgram& p, std::vector<std::string> args) const {
    PtyOptions o;
    args.insert(args.begin(), VLMSTR_PATH);
    o.Argv = args;
    o.Cwd = Path;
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
