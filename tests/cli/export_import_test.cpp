// export and import: the text lines, each error with its line number, nothing written on
// an error, and the round trips that must give back STRINGS.DAT byte for byte.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/board_support.h"

namespace {

// A STRINGS.DAT whose prompts hold every byte 0 to 255, of every length from 0 to 80,
// with leftovers behind each text.
std::string EveryByteStrings() {
  return StringsBytesOf(
      [](int k) {
        std::string t;
        const size_t length = k == 0 ? 0 : k == 1 ? 80 : static_cast<size_t>((k * 37) % 81);
        for (size_t j = 0; j < length; ++j) t += static_cast<char>((k * 80 + j) % 256);
        return t;
      },
      '\xAA');
}

// The same file with every length byte 0: the texts gone, the bytes behind them kept.
std::string LengthsCleared(std::string file) {
  for (int k = 0; k < PromptCount; ++k) file[SlotOffset(k)] = 0;
  return file;
}

TEST(Export, LinesKeyedByItemInItemOrder) {
  Board board;
  const RunResult r = board.Run({"export"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Err, "");
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 81u);
  EXPECT_EQ(lines[0].substr(0, 17), "# vlmstr prompts,");
  EXPECT_EQ(lines[1], " 1 Press Enter to go on                \"|07Press |15ENTER|07 to continue|**\"");
  // Item 19 ends with the arrow, a control byte; item 53 begins with the small square.
  EXPECT_EQ(lines[19].substr(lines[19].size() - 8), "|B4\\x18\"");
  EXPECT_NE(lines[53].find("\"\xE2\x96\xA0 Scanning |~1|CR\""), std::string::npos) << lines[53];
  // Item 77 is slot 42; item 78 is slot 77, with its blank at each end.
  EXPECT_EQ(lines[77].substr(lines[77].find('"')), "\"|15|~1 |07said ...|CR\"");
  EXPECT_EQ(lines[76].substr(lines[76].find('"')), "\" |08>|04>|12>|07*|12<|04<|08< \"");

  // To a file: the same text.
  ASSERT_EQ(board.Run({"export", "out.txt"}).Code, ExitOk);
  EXPECT_EQ(ReadFile(board / "out.txt"), r.Out);
  // --from: another STRINGS.DAT, as a textconv driver passes it.
  WriteFile(board / "other.dat", EveryByteStrings());
  const RunResult other = board.Run({"export", "--from", "other.dat"});
  ASSERT_EQ(other.Code, ExitOk) << other.Err;
  EXPECT_EQ(Lines(other.Out)[1], " 1 Press Enter to go on                \"\"");
}

TEST(Export, FilesItCannotUse) {
  struct Case {
    std::string Name;
    std::function<void(const Board&)> Setup;
    std::vector<std::string> Args;
    int Code;
    std::string Err;  // a part of standard error
  } cases[] = {
      {"no definitions", [](const Board& b) { ::unlink((b / "VLM-STR.DAT").c_str()); }, {"export"}, ExitDefinitions,
       "VLM-STR.DAT: cannot be read: No such file or directory; the editor refuses it"},
      {"79 items", [](const Board& b) { WriteFile(b / "VLM-STR.DAT", DefsText(79)); }, {"export"}, ExitDefinitions,
       "VLM-STR.DAT: 79 items; the editor needs exactly 80"},
      {"version 1.2",
       [](const Board& b) {
         std::string s = DefaultStrings();
         s.replace(0, 6, "\x81\x9A\x99\x99\x99\x19");
         b.SetStrings(s);
       },
       {"export"}, ExitVersion, "STRINGS.DAT: version 1.2000000000E+00, not the current 1.3000000000E+00"},
      {"empty STRINGS.DAT", [](const Board& b) { b.SetStrings(""); }, {"export"}, ExitVersion, "(a file of 0 bytes)"},
      {"missing --from", [](const Board&) {}, {"export", "--from", "nothere"}, ExitFileError,
       "vlmstr: nothere: not found"},
      // A name from the board's links is quoted: an escape in it reaches no terminal.
      {"a link into a directory that is not there",
       [](const Board& b) {
         ::unlink((b / "STRINGS.DAT").c_str());
         ::symlink("gone\x1b[2J/STRINGS.DAT", (b / "STRINGS.DAT").c_str());
       },
       {"export"}, ExitNoStrings, "vlmstr: STRINGS.DAT: cannot be read: $'gone\\e[2J': No such file or directory\n"},
      {"a named file of another version", [](const Board& b) { WriteFile(b / "old\n.dat", "\x81"); },
       {"export", "--from", "old\n.dat"}, ExitVersion,
       "vlmstr: $'old\\n.dat': version 1.0000000000E+00 (a file of 1 byte), not the current 1.3000000000E+00\n"},
      {"unwritable output", [](const Board&) {}, {"export", "no/such/dir"}, ExitFileError,
       "no/such/dir: No such file or directory"},
  };
  for (const Case& c : cases) {
    Board board;
    c.Setup(board);
    const RunResult r = board.Run(c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Name << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Err), std::string::npos) << c.Name << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.Name;
  }
  // A full disk is no success, to a file or to standard output.
  if (std::filesystem::exists("/dev/full")) {
    Board board;
    RunResult r = board.Run({"export", "/dev/full"});
    EXPECT_EQ(r.Code, ExitFileError);
    EXPECT_EQ(r.Err, "vlmstr: /dev/full: No space left on device\n");
    r = RunProgram("/bin/sh", {"-c", std::string(VLMSTR_PATH) + " -C " + board.Path + " export >/dev/full"});
    EXPECT_EQ(r.Code, ExitFileError);
    EXPECT_EQ(r.Err, "vlmstr: standard output: No space left on device\n");
    r = RunProgram("/bin/sh", {"-c", std::string(VLMSTR_PATH) + " -C " + board.Path + " show >/dev/full"});
    EXPECT_EQ(r.Code, ExitFileError);
  }
  // A board without STRINGS.DAT exports the defaults the editor would create, and writes nothing.
  Board fresh(false);
  const RunResult r = fresh.Run({"export"});
  EXPECT_EQ(r.Code, ExitOk);
  EXPECT_EQ(r.Err, "vlmstr: STRINGS.DAT not found; reading the built-in default prompts\n");
  const auto freshLines = Lines(r.Out);
  ASSERT_EQ(freshLines.size(), 81u);
  EXPECT_EQ(freshLines[1], " 1 Press Enter to go on                \"|07Press |15ENTER|07 to continue|**\"");
  // Item 19's default of 119 characters, cut to the slot's 80.
  EXPECT_EQ(freshLines[19].substr(freshLines[19].find('"')),
            "\"|08-+ |12|B4ENTER|B0|15 to quit|07, |12|B4FILENAME|B0|15 to download|07, |12|B4\\x18\"");
  EXPECT_FALSE(std::filesystem::exists(fresh / "STRINGS.DAT"));
}

// Whether the process waits for input now: asleep in a read or a poll, as the kernel
// names where it sleeps (or, where it does not say, asleep at all).
bool WaitsForInput(pid_t pid) {
  std::string wchan, stat;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/wchan"), wchan);
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
  const size_t close = stat.rfind(')');
  const bool asleep = close != std::string::npos && stat.compare(close, 4, ") S ") == 0;
  if (wchan.empty() || wchan == "0") return asleep;
  return asleep && (wchan.find("pipe") != std::string::npos || wchan.find("poll") != std::string::npos);
}

// A pipe named on the command line (/dev/stdin, a shell's <(...)) is read to its
// writer's end, however slowly the writer writes, as cat reads it.
TEST(Export, FromAPipeReadsAllItsWriterWrites) {
  Board board;
  const std::string file = EveryByteStrings();
  WriteFile(board / "other.dat", file);
  const RunResult fromFile = board.Run({"export", "--from", "other.dat"});
  ASSERT_EQ(fromFile.Code, ExitOk) << fromFile.Err;

  int in[2], out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::execl(VLMSTR_PATH, VLMSTR_PATH, "-C", board.Path.c_str(), "export", "--from=/dev/stdin", nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The version and a little more, then nothing until the command waits for the rest.
  ASSERT_EQ(::write(in[1], file.data(), 100), 100);
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && !WaitsForInput(pid)) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::yield();
  }
  EXPECT_FALSE(ended) << "ended before the writer was done, with status " << status;
  if (!ended) {
    ASSERT_EQ(::write(in[1], file.data() + 100, file.size() - 100), static_cast<ssize_t>(file.size() - 100));
  }
  ::close(in[1]);
  std::string exported;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) exported.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  if (!ended) ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitOk) << "status " << status;
  EXPECT_EQ(exported, fromFile.Out);
}

TEST(RoundTrip, ExportThenImportGivesBackTheFileByteForByte) {
  struct Case {
    std::string Name;
    std::string File;
  } cases[] = {
      {"defaults", DefaultStrings()},
      {"every byte, every length", EveryByteStrings()},
      {"empty and 80-character prompts",
       StringsBytesOf([](int k) { return k % 2 ? std::string(80, static_cast<char>('A' + k % 26)) : ""; }, '\0')},
      {"leading and trailing blanks",
       StringsBytesOf([](int k) { return std::string(k % 4, ' ') + "x" + std::string(k % 3, ' ') + (k % 5 ? "" : "  "); },
                   '\x01')},
  };
  for (const Case& c : cases) {
    Board board;
    board.SetStrings(c.File);
    const RunResult exported = board.Run({"export", "prompts.txt"});
    ASSERT_EQ(exported.Code, ExitOk) << c.Name << ": " << exported.Err;
    // Into a copy whose prompts were all emptied: lengths and texts come back, the bytes
    // behind the texts were never touched.
    board.SetStrings(LengthsCleared(c.File));
    const RunResult imported = board.Run({"import", "prompts.txt"});
    ASSERT_EQ(imported.Code, ExitOk) << c.Name << ": " << imported.Err;
    EXPECT_TRUE(board.Strings() == c.File) << c.Name;
    // And a second export reads exactly as the first.
    EXPECT_EQ(board.Run({"export"}).Out, ReadFile(board / "prompts.txt")) << c.Name;
  }
}

TEST(RoundTrip, NamesWithQuotesBackslashesAndControlsReadBack) {
  Board board;
  std::string defs = DefsText(80);
  defs.replace(0, 6, "Say \"hi\" \\ \x07 \xFF\xF9");  // item 1's name
  WriteFile(board / "VLM-STR.DAT", defs);
  board.SetStrings(StringsBytesOf([](int k) { return "p" + std::to_string(k); }, '\0'));
  const RunResult exported = board.Run({"export", "prompts.txt"});
  ASSERT_EQ(exported.Code, ExitOk) << exported.Err;
  EXPECT_EQ(Lines(ReadFile(board / "prompts.txt"))[1],
            " 1 Say \\\"hi\\\" \\\\ \\x07 \\xFF\\xF9         \"p0\"");
  const std::string file = board.Strings();
  board.SetStrings(DefaultStrings());
  const RunResult imported = board.Run({"import", "prompts.txt"});
  ASSERT_EQ(imported.Code, ExitOk) << imported.Err;
  for (int slot = 0; slot < 80; ++slot) EXPECT_EQ(SlotText(board.Strings(), slot), SlotText(file, slot));
}

TEST(Import, SetsOnlyTheListedPromptsAsAnEditWould) {
  Board board;
  const std::string before = board.Strings();
  WriteFile(board / "three.txt",
             "\xEF\xBB\xBF# three prompts, a blank line and a comment\r\n"
             "\r\n"
             " 1 Press Enter to go on  \"|15Go\"\r\n"
             "  19   File list commands  \"\xE2\x86\x91\\xFE \\\"q\\\" \\\\\"  \n"
             "80 File to edit \"" + std::string(80, 'z') + "\"");
  const RunResult r = board.Run({"import", "three.txt"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: 3 prompts changed (3 listed)\n");
  const std::string after = board.Strings();
  for (int slot = 0; slot < 80; ++slot) {
    if (slot == 0 || slot == 18 || slot == 79) continue;
    EXPECT_EQ(SlotBytes(after, slot), SlotBytes(before, slot)) << "slot " << slot;
  }
  EXPECT_EQ(after.substr(0, 6), before.substr(0, 6));
  // Slot 0: length 5 and the text; the old text's bytes behind it stay.
  EXPECT_EQ(SlotBytes(after, 0), "\x05|15Go" + SlotBytes(before, 0).substr(6));
  EXPECT_EQ(SlotBytes(after, 18).substr(0, 9), "\x08\x18\xFE \"q\" \\");
  EXPECT_EQ(SlotBytes(after, 79), "\x50" + std::string(80, 'z'));
  // The editor's save: the file as it was read kept as STRINGS.BAK, nothing else left.
  EXPECT_EQ(ListDir(board.Path),
            (std::set<std::string>{"STRINGS.BAK", "STRINGS.DAT", "STRINGS.LCK", "VLM-STR.DAT", "three.txt"}));
  EXPECT_TRUE(ReadFile(board / "STRINGS.BAK") == before);
}

TEST(Import, SavesOnlyUnderTheEditorsLockAndThroughSafeLinks) {
  Board board;
  const std::string before = board.Strings();
  WriteFile(board / "p.txt", " 1 Press Enter to go on \"|15Go\"\n");
  {
    // An editor at work on the board holds the write lock on its lock file.
    const int dir = ::open((board / "STRINGS.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(dir, F_OFD_SETLK, &whole), 0);
    const RunResult r = board.Run({"import", "p.txt"});
    ::close(dir);
    EXPECT_EQ(r.Code, ExitLocked);
    EXPECT_NE(r.Err.find("STRINGS.DAT is in use by another process"), std::string::npos) << r.Err;
    EXPECT_TRUE(board.Strings() == before);
    // A look needs no lock.
    EXPECT_EQ(board.Run({"import", "--dry-run", "p.txt"}).Code, ExitOk);
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a link of another user";
  ScratchDir target("vlmstr-cli", 0755);
  WriteFile(target / "STRINGS.DAT", before);
  ::unlink((board / "STRINGS.DAT").c_str());
  ASSERT_EQ(::symlink((target / "STRINGS.DAT").c_str(), (board / "STRINGS.DAT").c_str()), 0);
  ASSERT_EQ(::lchown((board / "STRINGS.DAT").c_str(), 65534, 65534), 0);
  const RunResult r = board.Run({"import", "p.txt"});
  EXPECT_EQ(r.Code, ExitUnsafeLink) << r.Err;
  EXPECT_TRUE(ReadFile(target / "STRINGS.DAT") == before);
  // A look is refused in the editor's words too.
  const RunResult look = board.Run({"export"});
  EXPECT_EQ(look.Code, ExitUnsafeLink);
  EXPECT_EQ(look.Err, "vlmstr: Link STRINGS.DAT belongs to uid 65534: not followed.\n");
}

// A file its user may read but not write: a look reads it, an import that would save it
// says why it cannot, and writes nothing.
TEST(Import, AFileThatMayNotBeWrittenIsReadForALookOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  Board board;
  const std::string before = board.Strings();
  ASSERT_EQ(::chmod((board / "STRINGS.DAT").c_str(), 0444), 0);
  WriteFile(board / "p.txt", " 1 Press Enter to go on \"|15Go\"\n");
  const RunResult look = board.RunAs(OtherUser, {"import", "--dry-run", "p.txt"});
  EXPECT_EQ(look.Code, ExitOk) << look.Err;
  EXPECT_EQ(Lines(look.Out).back(), "STRINGS.DAT: 1 prompt would change (1 listed); nothing written");
  const RunResult save = board.RunAs(OtherUser, {"import", "p.txt"});
  EXPECT_EQ(save.Code, ExitNoStrings);
  EXPECT_EQ(save.Err, "vlmstr: STRINGS.DAT: cannot be opened for reading and writing: Permission denied\n");
  EXPECT_EQ(save.Out, "");
  EXPECT_TRUE(board.Strings() == before);
  EXPECT_EQ(ListDir(board.Path), (std::set<std::string>{"STRINGS.DAT", "VLM-STR.DAT", "p.txt"}));
}

TEST(Import, DryRunListsTheChangesAndWritesNothing) {
  Board board;
  const std::string before = board.Strings();
  WriteFile(board / "p.txt", " 1 Press Enter to go on \"|15Go\"\n 2 File to view \"|07F|15ile to view|07: |08|**\"\n");
  const RunResult r = board.Run({"import", "--dry-run", "p.txt"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out,
            "- 1 Press Enter to go on                \"|07Press |15ENTER|07 to continue|**\"\n"
            "+ 1 Press Enter to go on                \"|15Go\"\n"
            "STRINGS.DAT: 1 prompt would change (2 listed); nothing written\n");
  EXPECT_TRUE(board.Strings() == before);
  // Importing what is already there changes nothing and writes nothing.
  WriteFile(board / "same.txt", " 2 File to view \"|07F|15ile to view|07: |08|**\"\n");
  const RunResult same = board.Run({"import", "same.txt"});
  EXPECT_EQ(same.Out, "STRINGS.DAT: no prompt changed (1 listed)\n");
  // A board without STRINGS.DAT starts from the defaults, as the editor would.
  Board fresh(false);
  WriteFile(fresh / "p.txt", " 1 Press Enter to go on \"|15Go\"\n");
  const RunResult created = fresh.Run({"import", "p.txt"});
  ASSERT_EQ(created.Code, ExitOk) << created.Err;
  std::string expected = DefaultStrings();
  expected.replace(6, 6, "\x05|15Go");
  EXPECT_TRUE(fresh.Strings() == expected);
  // The defaults themselves, as the board ships them: item 2's, and item 19's cut to 80.
  EXPECT_EQ(SlotText(fresh.Strings(), 1), "|07F|15ile to view|07: |08|**");
  EXPECT_EQ(SlotText(fresh.Strings(), 18),
            "|08-+ |12|B4ENTER|B0|15 to quit|07, |12|B4FILENAME|B0|15 to download|07, |12|B4\x18");
}

TEST(Import, EveryErrorReportedWithItsLineAndNothingWritten) {
  struct Case {
    std::string Line;
    std::string Err;  // the report of line 2, after "in.txt:2:"
  } cases[] = {
      {"81 File to edit \"x\"", "1: no item 81; the items are 1 to 80"},
      {"0 File to edit \"x\"", "1: no item 0; the items are 1 to 80"},
      {"0081 Press Enter to go on \"x\"", "1: no item 0081; the items are 1 to 80"},
      {"Press Enter to go on \"x\"", "1: expected an item number at the start of the line"},
      {"1Press \"x\"", "2: expected a blank after the item number"},
      {" 1 Press Enter \"x\"",
       "4: item 1 is \"Press Enter to go on\" in VLM-STR.DAT, not \"Press Enter\""},
      {" 1 Press Enter to go on", "24: the prompt is missing: it follows the name in double quotes"},
      {" 1 Press Enter to go on \"abc", "25: the closing quote is missing"},
      {" 1 Press Enter to go on \"a\"b\"", "28: text after the closing quote (a quote inside a prompt is written \\\")"},
      {" 1 Press Enter to go on \"" + std::string(81, 'x') + "\"",
       "25: a prompt of 81 characters; a prompt holds at most 80"},
      {" 1 Press Enter to go on \"\\q\"", "26: broken escape \\q (the escapes are \\\", \\\\ and \\xHH)"},
      {" 1 Press Enter to go on \"\\x4\"", "26: broken escape: \\x needs two hexadecimal digits"},
      {" 1 Press Enter to go on \"snow \xE2\x98\x83\"", "31: the character U+2603 has no code page 437 byte"},
      {" 1 Press Enter to go on \"\xFF\"", "26: not UTF-8 text"},
      {" 2 File to view \"a\"", "2: item 2 is set twice (first on line 1)"},
  };
  Board board;
  const std::string before = board.Strings();
  WriteFile(board / "in.txt", "");
  const auto entries = ListDir(board.Path);
  for (const Case& c : cases) {
    WriteFile(board / "in.txt", " 2 File to view \"ok\"\n" + c.Line + "\n");
    const RunResult r = board.Run({"import", "in.txt"});
    EXPECT_EQ(r.Code, ExitFound) << c.Line;
    EXPECT_EQ(r.Err, "in.txt:2:" + c.Err + "\nvlmstr: in.txt: nothing imported\n") << c.Line;
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(board.Strings() == before) << c.Line;
  }
  // All the errors of a file, not just the first.
  WriteFile(board / "in.txt", "81 x \"\"\n 1 Press Enter to go on \"ok\"\n 3 Wrong \"\"\n 4 x \"\\\"\n");
  const RunResult r = board.Run({"import", "in.txt"});
  EXPECT_EQ(r.Code, ExitFound);
  const auto lines = Lines(r.Err);
  ASSERT_EQ(lines.size(), 4u) << r.Err;
  EXPECT_EQ(lines[0].substr(0, 9), "in.txt:1:");
  EXPECT_EQ(lines[1].substr(0, 9), "in.txt:3:");
  EXPECT_EQ(lines[2].substr(0, 9), "in.txt:4:");
  EXPECT_TRUE(board.Strings() == before);
  EXPECT_EQ(ListDir(board.Path), entries);

  // The files around the text: each with its own exit code, nothing written.
  EXPECT_EQ(board.Run({"import", "nothere.txt"}).Code, ExitFileError);
  WriteFile(board / "in.txt", " 1 Press Enter to go on \"ok\"\n");
  std::string wrongVersion = before;
  wrongVersion[1] = '\x67';
  board.SetStrings(wrongVersion);
  EXPECT_EQ(board.Run({"import", "in.txt"}).Code, ExitVersion);
  EXPECT_TRUE(board.Strings() == wrongVersion);
  board.SetStrings(before);
  WriteFile(board / "VLM-STR.DAT", DefsText(80));
  EXPECT_EQ(board.Run({"import", "in.txt"}).Code, ExitFound);  // item 1 is "Item 1" there
  ::unlink((board / "VLM-STR.DAT").c_str());
  EXPECT_EQ(board.Run({"import", "in.txt"}).Code, ExitDefinitions);
  EXPECT_TRUE(board.Strings() == before);
}

}  // namespace
