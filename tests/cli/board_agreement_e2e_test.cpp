// The editor and the commands agree about a board: for each board, the editor's outcome
// (its exit code and the first message below its start-up lines, or its first page),
// check's verdict and first finding, and the exit code of each command that only reads
// the board (export, diff, show, import --dry-run). The built program is run as a sysop
// would run it: the editor in a pseudo-terminal, the commands without one; boards that
// need another user are run as uid 65534.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"
#include "tests/support/board.h"

namespace {

namespace fs = std::filesystem;
constexpr uid_t Nobody = OtherUser;

// The sample definitions and a STRINGS.DAT whose item 1 is not its default.
std::string OwnPrompts() { return StringsBytes({{0, "Board's own"}}); }

struct Board {
  const char* Name;
  std::function<void(const std::string& dir)> Make;  // lays the board down in dir, beside the sample
  bool Nobody;                   // every program runs as uid 65534
  bool NeedsRoot;                // making the board, or running as uid 65534, needs root
  int EditorCode;                // the editor's exit code: 0 when it comes up (it is then left with Esc, y)
  std::string EditorFirst;       // its first message, or "" when it comes up
  std::string CheckFirst;        // check's first line; for the definitions, "" (any error about VLM-STR.DAT)
  int Export, Diff, Show, DryRun;  // the commands' exit codes
};

// The first message of a start-up that stopped, as long as want: the cells after the
// last start-up line's lead ("\u25A0 Reading Strings." or "\u25A0 Reading Item N ...")
// and the dots after it, blanks skipped; a message that runs past a row goes on in the
// next. When the rest of its row is not blank, what follows is added in brackets.
std::string FirstMessage(const VtView& v, const std::string& want) {
  std::vector<std::string> cells;
  int from = -1;
  for (int r = 0; r < v.Rows; ++r)
    if (v.RowText(r).rfind("\xE2\x96\xA0 Reading ", 0) == 0) from = r;
  if (from < 0) return "(no start-up line)";
  for (int r = from; r < v.Rows; ++r)
    for (int c = 0; c < v.Cols; ++c) cells.push_back(v.CellText(c, r));
  size_t at = 10;  // "\u25A0 Reading "
  auto text = [&](size_t a, size_t n) {
    std::string t;
    for (size_t i = a; i < a + n && i < cells.size(); ++i) t += cells[i];
    return t;
  };
  if (text(at, 8) == "Strings.") at += 8;
  else if (text(at, 5) == "Item ") {
    at += 5;
    while (at < cells.size() && cells[at] != " ") ++at;
    ++at;
  }
  while (at < cells.size() && cells[at] == ".") ++at;
  while (at < cells.size() && cells[at] == " ") ++at;
  size_t length = 0;
  for (unsigned char c : want) length += (c & 0xC0) != 0x80;
  std::string message = text(at, length);
  const size_t end = at + length, rowEnd = (end + v.Cols - 1) / v.Cols * v.Cols;
  std::string rest = text(end, rowEnd - end);
  rest.erase(rest.find_last_not_of(' ') + 1);
  return rest.empty() ? message : message + "[" + rest + "]";
}

struct Editor {
  int Code = -1;
  std::string First;  // "" when it came up
  std::string Screen;
};

// The editor on the board in dir; first is the message it is expected to stop with.
Editor RunEditor(const std::string& dir, bool nobody, const std::string& first) {
  PtyProgram p;
  PtyOptions o;
  o.Argv = {VLMSTR_PATH};
  if (nobody) o.User = OtherUser;
  o.Cwd = dir;
  Editor e;
  if (!p.Start(o)) {
    e.Screen = p.Error;
    return e;
  }
  const bool up = p.WaitFor([&] { return p.Exited || p.View.Contains("ESC: exit"); }, std::chrono::seconds(20));
  if (up && !p.Exited) {
    p.SendKey(VTERM_KEY_ESCAPE);
    if (p.WaitForText("Abort Configuration")) p.Send("y\r");
  }
  p.WaitExit(std::chrono::seconds(20));
  e.Code = p.ExitCode();
  e.Screen = p.View.Dump();
  if (!up) e.First = "(neither up nor ended)";
  else if (e.Code != 0) e.First = FirstMessage(p.View, first);
  return e;
}

RunResult RunCommand(const std::string& dir, bool nobody, const std::vector<std::string>& args) {
  return RunProgram(VLMSTR_PATH, args, {.Cwd = dir, .User = nobody ? OtherUser : -1});
}

// A fresh board for every program, so that what one of them makes (the editor creates a
// missing STRINGS.DAT) is not what the next one reads.
struct FreshBoard : BoardDir {
  explicit FreshBoard(const Board& b) : BoardDir({.Definitions = SampleDefinitions()}, "vlmstr-agree") {
    WriteFile(*this / "p.txt", " 1 Press Enter to go on \"|15Go\"\n");
    b.Make(Path);
  }
};

void CheckBoard(const Board& b) {
  SCOPED_TRACE(b.Name);
  {
    FreshBoard dir(b);
    const Editor e = RunEditor(dir.Path, b.Nobody, b.EditorFirst);
    EXPECT_EQ(e.Code, b.EditorCode) << e.Screen;
    EXPECT_EQ(e.First, b.EditorFirst) << e.Screen;
    // A refusal of the board's files ends with where to see every problem of both.
    const bool filesRefused = e.Code == 3 || e.Code == 4 || e.Code == 5 || e.Code == 7;
    EXPECT_EQ(e.Screen.find("Run vlmstr check for every problem in both files and how to fix it.") != std::string::npos,
              filesRefused)
        << e.Screen;
  }
  {
    FreshBoard dir(b);
    const RunResult r = RunCommand(dir.Path, b.Nobody, {"check"});
    // Clean when the editor comes up, errors found when it stops.
    EXPECT_EQ(r.Code, b.EditorCode == 0 ? 0 : 1) << r.Out << r.Err;
    const std::string first = r.Out.substr(0, r.Out.find('\n'));
    if (b.CheckFirst.empty()) {
      // The definitions reader words these findings.
      EXPECT_EQ(first.rfind("VLM-STR.DAT", 0), 0u) << first;
      EXPECT_NE(first.find(": error: "), std::string::npos) << first;
    } else {
      EXPECT_EQ(first, b.CheckFirst) << r.Out.substr(0, 2000);
    }
  }
  const struct {
    std::vector<std::string> Args;
    int Code;
  } commands[] = {
      {{"export"}, b.Export}, {{"diff"}, b.Diff}, {{"show"}, b.Show}, {{"import", "--dry-run", "p.txt"}, b.DryRun}};
  for (const auto& c : commands) {
    FreshBoard dir(b);
    const RunResult r = RunCommand(dir.Path, b.Nobody, c.Args);
    EXPECT_EQ(r.Code, c.Code) << c.Args[0] << ": " << r.Err.substr(0, 2000);
  }
}

const std::string NotThere = "File Error: STRINGS.DAT does not exist.  Please run configuration.";
const std::string OtherVersion = "The STRINGS.DAT file is not compatible with the current version of";

void Strings(const std::string& dir, const std::string& bytes) { WriteFile(dir + "/STRINGS.DAT", bytes); }

// The sample with its line ends cut to LF.
std::string LfOnly() {
  std::string lf;
  for (char c : SampleDefinitions())
    if (c != '\r') lf += c;
  return lf;
}

// The sample with item 12's type line replaced.
std::string BadType() {
  std::string s = SampleDefinitions();
  size_t at = 0;
  for (int line = 0; line < 3 * 11 + 2; ++line) at = s.find("\r\n", at) + 2;
  return s.substr(0, at) + "Integer" + s.substr(s.find("\r\n", at));
}

// The sample without its last item.
std::string SeventyNine() {
  std::string s = SampleDefinitions();
  size_t at = 0;
  for (int line = 0; line < 3 * 79; ++line) at = s.find("\r\n", at) + 2;
  return s.substr(0, at);
}

const std::vector<Board> StringsBoards = {
    // STRINGS.DAT: what it is and whether it may be read.
    {"a link owned by another user",
     [](const std::string& d) {
       fs::create_directory(d + "/real");
       Strings(d + "/real", OwnPrompts());
       ASSERT_EQ(::symlink("real/STRINGS.DAT", (d + "/STRINGS.DAT").c_str()), 0);
       ASSERT_EQ(::lchown((d + "/STRINGS.DAT").c_str(), Nobody, Nobody), 0);
     },
     false, true, 7, "Link STRINGS.DAT belongs to uid 65534: not followed.",
     "STRINGS.DAT: error: the link STRINGS.DAT belongs to uid 65534; the editor does not follow it and refuses to start",
     7, 7, 7, 7},
    {"a dangling link of the board's own user: the file is made where it leads",
     [](const std::string& d) {
       fs::create_directory(d + "/real");
       ASSERT_EQ(::symlink("real/STRINGS.DAT", (d + "/STRINGS.DAT").c_str()), 0);
     },
     false, false, 0, "", "STRINGS.DAT: warning: not found; the editor creates it with the default prompts", 0, 0, 0,
     0},
    {"a dangling link into a directory that is not there",
     [](const std::string& d) { ASSERT_EQ(::symlink("nowhere/STRINGS.DAT", (d + "/STRINGS.DAT").c_str()), 0); },
     false, false, 5, NotThere, "STRINGS.DAT: error: cannot be read: nowhere: No such file or directory", 5, 5, 5,
     5},
    {"another version",
     [](const std::string& d) { Strings(d, "\x81\x9A\x99\x99\x99\x19" + OwnPrompts().substr(6)); }, false, false, 4,
     OtherVersion,
     "STRINGS.DAT: error: version 1.2000000000E+00, not the current 1.3000000000E+00; the editor refuses it", 4, 4,
     4, 4},
    {"the definitions file in STRINGS.DAT's place", [](const std::string& d) { Strings(d, SampleDefinitions()); }, false, false,
     4, OtherVersion,
     "STRINGS.DAT: error: not a STRINGS.DAT (a file of 6150 bytes; a STRINGS.DAT has 6486); the editor refuses it", 4,
     4, 4, 4},
    {"an unreadable file",
     [](const std::string& d) {
       Strings(d, OwnPrompts());
       ::chmod((d + "/STRINGS.DAT").c_str(), 0);
     },
     true, true, 5, NotThere, "STRINGS.DAT: error: cannot be read: Permission denied", 5, 5, 5, 5},
    {"a directory in the file's place", [](const std::string& d) { fs::create_directory(d + "/STRINGS.DAT"); }, false,
     false, 5, NotThere, "STRINGS.DAT: error: cannot be read: Is a directory", 5, 5, 5, 5},
    {"a FIFO in the file's place reads as empty",
     [](const std::string& d) { ASSERT_EQ(::mkfifo((d + "/STRINGS.DAT").c_str(), 0666), 0); }, false, false, 4,
     OtherVersion,
     "STRINGS.DAT: error: version 0.0000000000E+00 (a file of 0 bytes), not the current 1.3000000000E+00; the editor "
     "refuses it",
     4, 4, 4, 4},
    // Only the editor needs to write it: a command that reads reads it.
    {"a file the user may read but not write",
     [](const std::string& d) {
       Strings(d, OwnPrompts());
       ::chmod((d + "/STRINGS.DAT").c_str(), 0444);
     },
     true, true, 5, NotThere,
     "STRINGS.DAT: error: cannot be opened for writing (Permission denied); the editor refuses to start", 0, 1, 0,
     0},
    {"no file, in a directory that takes no new one",
     [](const std::string& d) { ::chmod(d.c_str(), 0555); }, true, true, 5, NotThere,
     "STRINGS.DAT: error: not found, and it cannot be created here (Permission denied); the editor refuses to start",
     0, 0, 0, 0},
    {"a file whose read fails",
     [](const std::string& d) { ASSERT_EQ(::symlink("/proc/self/mem", (d + "/STRINGS.DAT").c_str()), 0); }, false,
     false, 5, NotThere, "STRINGS.DAT: error: cannot be read: Input/output error", 5, 5, 5, 5},
};

// VLM-STR.DAT: definitions the editor refuses (STRINGS.DAT is sound).
const std::vector<Board> DefinitionBoards = {
    {"LF-only lines in VLM-STR.DAT",
     [](const std::string& d) {
       Strings(d, OwnPrompts());
       WriteFile(d + "/VLM-STR.DAT", LfOnly());
     },
     false, false, 3, "Record 1: Invalid type:", "", 3, 3, 3, 3},
    {"79 items in VLM-STR.DAT",
     [](const std::string& d) {
       Strings(d, OwnPrompts());
       WriteFile(d + "/VLM-STR.DAT", SeventyNine());
     },
     false, false, 3, "Error in number of items of VLM-STR.DAT", "", 3, 3, 3, 3},
    {"an invalid type in VLM-STR.DAT",
     [](const std::string& d) {
       Strings(d, OwnPrompts());
       WriteFile(d + "/VLM-STR.DAT", BadType());
     },
     false, false, 3, "Record 12: Invalid type: Integer", "", 3, 3, 3, 3},
};

// The largest definitions file the editor takes a look at: it stops at once. Apart from
// the others, since commands that read such a file whole take far longer.
const std::vector<Board> HugeDefinitionBoards = {
    {"a VLM-STR.DAT of 16 MiB of CR bytes",
     [](const std::string& d) {
       Strings(d, OwnPrompts());
       WriteFile(d + "/VLM-STR.DAT", std::string(16 << 20, '\r'));
     },
     false, false, 3, "Record 1: Invalid type:", "", 3, 3, 3, 3},
};

// Runs the boards that can be had here; the others are skipped, and said so.
void CheckBoards(const std::vector<Board>& boards) {
  int skipped = 0;
  const bool canBeNobody = ::geteuid() == 0;
  for (const Board& b : boards) {
    if ((b.NeedsRoot && ::geteuid() != 0) || (b.Nobody && !canBeNobody)) {
      ++skipped;
      continue;
    }
    CheckBoard(b);
  }
  if (skipped)
    GTEST_SKIP() << skipped << " boards need root: a link of uid 65534, or a run as uid 65534";
}

TEST(BoardAgreement, WhatStringsDatIsAndWhetherItMayBeRead) { CheckBoards(StringsBoards); }

TEST(BoardAgreement, DefinitionsTheEditorRefuses) { CheckBoards(DefinitionBoards); }

TEST(BoardAgreement, AHugeDefinitionsFileTheEditorRefuses) { CheckBoards(HugeDefinitionBoards); }

}  // namespace
