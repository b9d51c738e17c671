// vlmstr --line driven through a pipe, as a script drives it: every command, the status
// line after each answer, the exit status, and output that is plain text only.
#include <gtest/gtest.h>

#include "tests/cli/board_support.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "line/linecommands.h"
#include "tests/support/table_case.h"

namespace {

// Item 1 an Int of 1 to 10, 2 a Boo; the rest lstr named "Item k", helped "Help k".
struct LineBoard : Board {
  // The callback gets item numbers counted from 1. Item 1's range and item 2's Boo give the tests
  // values to be refused, such as 11 and "perhaps"; an lstr item takes free text.
  LineBoard() {
    WriteFile(*this / "VLM-STR.DAT", DefsText(80, [](int k) -> std::string {
                return k == 1 ? "Int 1-10" : k == 2 ? "Boo" : "lstr";
              }));
  }
  // Runs one whole session and returns once the program has ended. The input needs no quit, since
  // its end closes the session too. The default locale is a UTF-8 one because the expected answers
  // hold characters such as \xC3\xA9.
  RunResult Session(const std::string& input, const std::vector<std::string>& env = {"LANG=C.UTF-8"}) const {
    RunOptions o{.Cwd = Path, .Env = env};
    // Only the address is kept, so the text must outlive the run; a temporary given by a caller
    // lives until Session has returned.
    o.Input = &input;
    return RunProgram(VLMSTR_PATH, {"--line"}, o);
  }
};

const std::string Greeting = "vlmstr line mode: STRINGS.DAT, 80 items; help lists the commands";

// Compares the whole transcript, so a change to the wording, padding or order of an answer fails
// here. The unsaved count is of prompts that differ from the loaded file, not of edits: default 12
// takes it from 3 to 2, undoing that gives 3 again, and redo 2.
TEST(LineMode, EveryCommandAnswersAndEndsWithTheStatusLine) {
  LineBoard b;
  // Written before the session starts, so these bytes belong to the file as loaded and never count
  // as unsaved. They show that list escapes a control byte and turns 0xDB into a block character.
  b.SetStrings(WithSlot(b.Strings(), SlotOfItem(13), "\x1B[31m\xDB"));
  // The order matters, as later answers rest on earlier edits. 11 is one above item 1's range,
  // while $A is hexadecimal for 10, its upper limit. The bare find repeats the last search and
  // comes to item 14 again. The first quit only warns, since two changes are unsaved, so the save
  // and the second quit are still read.
  const RunResult r = b.Session(
      "list 12-13\n"
      "show 1\n"
      "set 12 H\xC3\xA9llo\n"
      "set 1 11\n"
      "set 1 $A\n"
      "set 14 \"quoted \\\"x\\\" \\x07\"\n"
      "show 12\n"
      "default 12\n"
      "find HELP 14\n"
      "find\n"
      "find nothing like it\n"
      "changes\n"
      "undo\n"
      "redo\n"
      "frobnicate\n"
      "quit\n"
      "save\n"
      "quit\n");
  EXPECT_EQ(r.Code, 1) << r.Err;  // the unknown command failed
  EXPECT_EQ(r.Err, "");
  const std::vector<std::string> want = {
      Greeting,
      "[ok, 0 unsaved]",
      "12 Item 12                             \"|11FILE_ID.DIZ |03Imported*|CR\"",
      "13 Item 13                             \"\\x1B[31m\xE2\x96\x88\"",
      "[ok, 0 unsaved]",
      "Item 1: Item 1",
      "Help: Help 1",
      "Type: Int; Valid values range from 1 to 10",
      "Prompt: \"|07Press |15ENTER|07 to continue|**\"",
      "[ok, 0 unsaved]",
      "12 Item 12                             \"H\xC3\xA9llo\"",
      "[ok, 1 unsaved]",
      "Not set: Range error*  Must be within the above limits*  ",
      "[failed, 1 unsaved]",
      " 1 Item 1                              \"10\"",
      "[ok, 2 unsaved]",
      "14 Item 14                             \"quoted \\\"x\\\" \\x07\"",
      "[ok, 3 unsaved]",
      "Item 12: Item 12",
      "Help: Help 12",
      "Type: lstr",
      "Prompt: \"H\xC3\xA9llo\"",
      "Default: \"|11FILE_ID.DIZ |03Imported*|CR\"",
      "[ok, 3 unsaved]",
      "12 Item 12                             \"|11FILE_ID.DIZ |03Imported*|CR\"",
      "[ok, 2 unsaved]",
      "14 Item 14                             \"quoted \\\"x\\\" \\x07\"",
      "[ok, 2 unsaved]",
      "14 Item 14                             \"quoted \\\"x\\\" \\x07\"",
      "[ok, 2 unsaved]",
      "Not found: nothing like it",
      "[ok, 2 unsaved]",
      "2 prompts differ from the file as loaded",
      " 1 Item 1                              \"10\"",
      "14 Item 14                             \"quoted \\\"x\\\" \\x07\"",
      "[ok, 2 unsaved]",
      "Undone: 12 Item 12                             \"H\xC3\xA9llo\"",
      "[ok, 3 unsaved]",
      "Redone: 12 Item 12                             \"|11FILE_ID.DIZ |03Imported*|CR\"",
      "[ok, 2 unsaved]",
      "Unknown command frobnicate; help lists the commands",
      "[failed, 2 unsaved]",
      "2 unsaved changes; save saves, quit! leaves without saving",
      "[ok, 2 unsaved]",
      "Saved STRINGS.DAT",
      "[ok, 0 unsaved]",
      "[ok, 0 unsaved]",  // quit
  };
  const std::vector<std::string> got = Lines(r.Out);
  // Runs to the end of the longer list, so a line too few and a line too many are both reported.
  // The two size checks must come before the comparison, which indexes both lists.
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    ASSERT_LT(i, got.size()) << "missing from line " << i << ": " << want[i];
    ASSERT_LT(i, want.size()) << "more from line " << i << ": " << got[i];
    ASSERT_EQ(got[i], want[i]) << "line " << i;
  }
  const std::string saved = b.Strings();
  // A slot starts with a length byte, here 2 for the two digits. The literal is in two parts
  // because the hex escape would otherwise take in the digits after it.
  EXPECT_EQ(SlotBytes(saved, SlotOfItem(1)).substr(0, 3), "\x02" "10");
  // The escapes typed in the quoted value are stored as single bytes: quoted and a blank make 7,
  // "x" with its quotes 3, a blank and the byte 7 two more, so the length is 12, or 0x0C.
  EXPECT_EQ(SlotBytes(saved, SlotOfItem(14)).substr(0, 13), "\x0Cquoted \"x\" \x07");
  EXPECT_TRUE(std::filesystem::exists(b / "STRINGS.BAK"));
}

// help and ? list the table: a line for each command, its word and what may follow it
// first, then its words; nothing else.
TEST(LineMode, HelpListsEveryCommandOfTheTable) {
  LineBoard b;
  const RunResult r = b.Session("help\n?\n");
  EXPECT_EQ(r.Code, 0) << r.Err;
  const std::vector<std::string> lines = Lines(r.Out);
  const size_t count = LineCommands.size();
  ASSERT_EQ(lines.size(), 2 + 2 * (count + 1) + 1) << r.Out;  // greeting, status; two answers; the end's status
  for (const size_t answer : {size_t{2}, 3 + count}) {
    for (size_t i = 0; i < count; ++i) {
      const LineCommand& c = LineCommands[i];
      const std::string& got = lines[answer + i];
      SCOPED_TRACE(got);
      // The blank at the end makes the whole word match, so a longer command name that merely
      // starts the same does not pass.
      const std::string head = std::string(c.Name) + (c.Args.empty() ? "" : " " + std::string(c.Args)) + " ";
      EXPECT_EQ(got.rfind(head, 0), 0u);
      EXPECT_EQ(got.substr(got.size() - c.Help.size()), c.Help);
    }
    EXPECT_EQ(lines[answer + count], "[ok, 0 unsaved]");
  }
}

// A script can tell: 0 when every command succeeded, 1 when one failed or changes were dropped.
TEST(LineMode, TheExitStatusTellsWhetherEverythingWent) {
  using ExitCase = TableCase<std::string, int>;
  // One failed command is enough for 1, even when a clean quit follows it. 81 is one past the last
  // item, and 9-3 runs backwards. Setting a prompt and undoing it leaves nothing to drop, hence 0.
  const ExitCase cases[] = {
      {"nothing at all", "", 0},
      {"a look", "list 1\nshow 2\nfind Item\n", 0},
      {"set and saved", "set 12 Hi\nsave\nquit\n", 0},
      {"undone back to as loaded", "set 12 Hi\nundo\nquit\n", 0},
      {"quit! over unsaved changes", "set 12 Hi\nquit!\n", 1},
      {"the input ends with unsaved changes", "set 12 Hi\n", 1},
      {"a bad item", "show 81\nquit\n", 1},
      {"a refused value", "set 2 perhaps\nquit\n", 1},
      {"a bad range", "list 9-3\nquit\n", 1},
      {"save with an argument", "save now\nquit\n", 1},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // A new board for each case, so that the prompt one case saves is not what the next one loads.
    LineBoard b;
    const RunResult r = b.Session(c.Input);
    EXPECT_EQ(r.Code, c.Want) << r.Out << r.Err;
    // Stops the case when there is no output, since back() on an empty list is undefined.
    ASSERT_FALSE(Lines(r.Out).empty());
    EXPECT_EQ(Lines(r.Out).back().front(), '[') << r.Out;
  }
}

TEST(LineMode, UnsavedChangesAreDroppedAtTheEndOfTheInputAndTheFileStaysAsItWas) {
  LineBoard b;
  const std::string before = b.Strings();
  // The last line has no line end and is still carried out: the count of dropped changes is 2, not
  // 1.
  const RunResult r = b.Session("set 12 Gone\nset 13 Too");
  EXPECT_EQ(r.Code, 1);
  const std::vector<std::string> lines = Lines(r.Out);
  // With fewer than two lines the index size() - 2 would wrap round to a huge number.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "2 unsaved changes dropped");
  EXPECT_EQ(b.Strings(), before);
  EXPECT_FALSE(std::filesystem::exists(b / "STRINGS.BAK"));
}

TEST(LineMode, UndoGoesBackToTheFileAsLoaded) {
  LineBoard b;
  const std::string before = b.Strings();
  // Four commands but three steps to undo: item 13 already holds its default, so default 13
  // records nothing, while the two sets of item 12 count separately. The fourth undo therefore
  // finds nothing, which is no failure, as the exit status 0 shows.
  const RunResult r = b.Session("set 12 One\nset 12 Two\ndefault 13\nset 3 Three\nundo\nundo\nundo\nundo\nchanges\nsave\n");
  EXPECT_EQ(r.Code, 0) << r.Out;
  EXPECT_NE(r.Out.find("Nothing to undo\n[ok, 0 unsaved]\n0 prompts differ from the file as loaded\n"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(b.Strings(), before);
}

// Plain text a screen reader speaks in order: no control byte but the line ends, no box
// drawing, whatever the prompts hold; under a locale without UTF-8 the ASCII stand-ins.
TEST(LineMode, TheWholeOutputIsPlainText) {
  for (const char* lang : {"LANG=C.UTF-8", "LANG=C"}) {
    SCOPED_TRACE(lang);
    LineBoard b;
    std::string file = b.Strings();
    std::string controls;
    // Starts at 1, leaving out the zero byte. With DEL and 0xFF added below, the prompt is 33
    // bytes long.
    for (int c = 1; c < 32; ++c) controls += static_cast<char>(c);
    file = WithSlot(file, SlotOfItem(5), controls + "\x7F\xFF");
    file = WithSlot(file, SlotOfItem(6), "\x1B[2J\x1B[H\x82");
    b.SetStrings(file);
    // Sends the control bytes through several ways out: list, show, find, the answer to a set, and
    // the unknown command's name, which is repeated in its error message.
    const RunResult r = b.Session("help\nlist\nshow 5\nshow 6\nfind x\nchanges default\nset 5 \"\\x1B\"\nundo\nbogus\x1B[A\nquit\n",
                                  {lang});
    EXPECT_EQ(r.Code, 1);
    for (size_t i = 0; i < r.Out.size(); ++i) {
      // Unsigned, because where char is signed a byte of a UTF-8 character would be negative and
      // fail the test for 32 and above.
      const auto c = static_cast<unsigned char>(r.Out[i]);
      ASSERT_TRUE(c >= 32 || c == '\n') << "byte " << static_cast<int>(c) << " at " << i;
      ASSERT_NE(c, 0x7F) << "at " << i;
    }
    // Box drawing is U+2500 to U+257F: E2 94 80 to E2 95 BF in UTF-8.
    for (size_t at = r.Out.find("\xE2"); at != std::string::npos; at = r.Out.find("\xE2", at + 1))
      EXPECT_FALSE(at + 1 < r.Out.size() && (r.Out[at + 1] == '\x94' || r.Out[at + 1] == '\x95')) << "at " << at;
    EXPECT_NE(r.Out.find("\\x1B[2J\\x1B[H"), std::string::npos);
    const bool utf8 = std::string(lang) == "LANG=C.UTF-8";
    // The byte 0x82 after the escapes is an accented e: two UTF-8 bytes in the one locale, a plain
    // e in the other.
    EXPECT_NE(r.Out.find(utf8 ? "\\x1B[2J\\x1B[H\xC3\xA9\"" : "\\x1B[2J\\x1B[He\""), std::string::npos) << r.Out;
    if (!utf8) {
      for (unsigned char c : r.Out) ASSERT_LT(c, 0x80);
    }
  }
}

TEST(LineMode, TheLockIsHeldForTheSession) {
  LineBoard b;
  // The first session reads from a pipe the test keeps open, so it waits for a command.
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t first = ::fork();
  // The child gives up its copy of the pipe's writing end; while it held that open, its own input
  // would never end.
  if (first == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    // The child must leave through _exit when a call fails: returning would run the rest of the
    // tests a second time in the forked copy.
    if (::chdir(b.Path.c_str()) != 0) ::_exit(127);
    ::execl(VLMSTR_PATH, VLMSTR_PATH, "--line", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Its first status line says it is up, the lock taken.
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The status line may arrive in pieces, so they are gathered in said. The wait of 100 ms a round
  // lets the deadline be looked at even when the program stays silent.
  while (said.find("unsaved]\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd f{out[0], POLLIN, 0};
    if (::poll(&f, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    // An end of the output or an error means the program is gone; the check after the loop then
    // fails with what it had said.
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  ASSERT_NE(said.find("[ok, 0 unsaved]\n"), std::string::npos) << said;
  const std::string before = b.Strings();
  const RunResult set = b.Run({"set", "12", "Other"});
  // Both ways in, set on the shell and a second line mode, meet the held lock and end with the
  // same code, and neither changes the file.
  EXPECT_EQ(set.Code, 6) << set.Err;
  const RunResult second = b.Session("quit\n");
  EXPECT_EQ(second.Code, 6) << second.Err;
  EXPECT_EQ(b.Strings(), before);
  ::close(in[1]);
  int status = 0;
  ::waitpid(first, &status, 0);
  ::close(out[0]);
  // The exit status has a meaning only after a normal exit, so that is asked first. Closing the
  // pipe ended the input with nothing unsaved, hence 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

TEST(LineMode, TakesNoCommandAndRefusesABoardTheEditorWouldRefuse) {
  LineBoard b;
  RunResult r = b.Run({"--line", "export"});
  EXPECT_EQ(r.Code, 2);
  EXPECT_NE(r.Err.find("vlmstr: --line takes no command (export)"), std::string::npos) << r.Err;
  // Definitions of 79 items: refused before anything is read or written, as the editor refuses them.
  WriteFile(b / "VLM-STR.DAT", DefsText(79));
  const std::string before = b.Strings();
  r = b.Session("set 12 x\nsave\n");
  EXPECT_EQ(r.Code, 3) << r.Err;
  // Not even the greeting appears, so a script that reads the output cannot take the refusal for a
  // session that started.
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(b.Strings(), before);
}

}  // namespace

namespace {

// The backup that cannot be written is said, and save! then saves without it.
TEST(LineMode, ASaveWithoutRoomForTheBackupSaysSoAndSaveBangSavesWithoutIt) {
  LineBoard b;
  const std::string before = b.Strings();
  // A directory under the backup's name makes writing it fail whoever runs the test; file
  // permissions would not stop root.
  ASSERT_EQ(::mkdir((b / "STRINGS.BAK").c_str(), 0755), 0);
  const RunResult r = b.Session("set 12 Mine\nsave\nsave!\nquit\n");
  EXPECT_EQ(r.Code, 1);  // the first save failed
  EXPECT_NE(r.Out.find("[ok, 1 unsaved]\n"
                       "Not saved: Cannot write STRINGS.BAK: Is a directory; save! saves without it\n"
                       "[failed, 1 unsaved]\n"
                       "Saved STRINGS.DAT\n"
                       "[ok, 0 unsaved]\n"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(SlotBytes(b.Strings(), SlotOfItem(12)).substr(0, 5), "\x04Mine");
}

}  // namespace
