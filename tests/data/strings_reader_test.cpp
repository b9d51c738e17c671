// The one reader of STRINGS.DAT: the session's open (the editor's, import's) and the
// commands' look meet the same refusals with the same codes and words, and the look
// changes nothing on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "data/strings_reader.h"
#include "data/strings_store.h"
#include "tests/data/data_support.h"
#include "tests/support/strings_dat.h"

namespace {

const std::string NotThere = "File Error: STRINGS.DAT does not exist.  Please run configuration.";
const std::string V12Lines =
    "The STRINGS.DAT file is not compatible with the current version of\n"
    "VELMORAN.  The configuration file is from version  1.2000000000E+00 and\n"
    "the current version of VELMORAN is  1.3000000000E+00.  Please delete\n"
    "your STRINGS.DAT and run your configuration program.";
const std::string EmptyLines =
    "The STRINGS.DAT file is not compatible with the current version of\n"
    "VELMORAN.  The configuration file is from version  0.0000000000E+00 and\n"
    "the current version of VELMORAN is  1.3000000000E+00.  Please delete\n"
    "your STRINGS.DAT and run your configuration program.";

std::string Prompts() { return StringsBytes({{0, "Board's own"}, {79, "Last"}}); }

// Each way's outcome as one line: exit code, message, then for the look whether the file
// was missing and whether it could be written ("-" for yes, else the error).
std::string Editor() {
  const StringsOutcome o = OpenSessionStrings(true);
  return std::to_string(o.Exit) + "|" + o.Message;
}
std::string Look() {
  StringsRecord record;
  const StringsOutcome o = ReadBoardStrings(record);
  std::string s = std::to_string(o.Exit) + "|" + o.Message + "|" + (o.Missing ? "missing" : "there") + "|" +
                  (o.WriteError ? SystemReason(o.WriteError) : "-");
  // The name on the way that failed, for the commands to quote.
  if (!o.Where.empty()) s += "|at " + o.Where;
  // What the look read of slot 0: the file's, or the default for a missing file.
  if (o.Ok()) s += "|" + record.Prompts[0].Str();
  return s;
}

struct Board {
  const char* Name;
  std::function<void()> Make;  // in the board's directory, as root or the test's user
  bool AsNobody;               // both ways run as uid 65534 (as the test's user when not root)
  std::string Editor;          // the session's open
  std::string Look;            // the commands' look
};

// Runs the table: each board in a directory of its own, each way in a process of its own
// (the session keeps its hold on the file for the process's life).
void RunBoards(const std::vector<Board>& boards) {
  int n = 0;
  for (const Board& b : boards) {
    SCOPED_TRACE(b.Name);
    const std::string dir = "board" + std::to_string(++n);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    b.Make();
    ASSERT_EQ(::chdir(".."), 0);
    const std::set<std::string> before = ListDir(dir);
    // Only a plain file is read here: a pipe would wait for a writer.
    const bool plain = std::filesystem::is_regular_file(std::filesystem::symlink_status(dir + "/STRINGS.DAT"));
    const std::string bytes = plain ? ReadFile(dir + "/STRINGS.DAT") : "";
    auto in = [&](std::string (*way)()) {
      return InChildProcess([&] { return ::chdir(dir.c_str()) == 0 ? way() : std::string("chdir"); }, b.AsNobody);
    };
    EXPECT_EQ(in(Look), b.Look);
    EXPECT_EQ(ListDir(dir), before) << "the look made or removed nothing";
    EXPECT_EQ(plain ? ReadFile(dir + "/STRINGS.DAT") : "", bytes) << "the look wrote nothing";
    EXPECT_EQ(in(Editor), b.Editor);
  }
}

const std::string Read = "0||there|-|Board's own";
const std::string Defaults = "|07Press |15ENTER|07 to continue|**";

struct ReaderTest : DataFixture {
  void SetUp() override {
    DataFixture::SetUp();
    // Open to uid 65534, who reads some boards.
    ASSERT_EQ(::chmod(".", 0755), 0);
  }
};

TEST_F(ReaderTest, BothWaysMeetTheSameRefusals) {
  const std::vector<Board> boards = {
      {"a board's own file", [] { WriteFile("STRINGS.DAT", Prompts()); }, false, "0|", Read},
      {"an own link to a file elsewhere",
       [] {
         ASSERT_EQ(::mkdir("d", 0755), 0);
         WriteFile("d/real", Prompts());
         ASSERT_EQ(::symlink("d/real", "STRINGS.DAT"), 0);
       },
       false, "0|", Read},
      {"another version",
       [] { WriteFile("STRINGS.DAT", "\x81\x9A\x99\x99\x99\x19" + Prompts().substr(6)); }, false, "4|" + V12Lines,
       "4|" + V12Lines + "|there|-"},
      {"an empty file", [] { WriteFile("STRINGS.DAT", ""); }, false, "4|" + EmptyLines, "4|" + EmptyLines + "|there|-"},
      {"a pipe in its place reads as empty", [] { ASSERT_EQ(::mkfifo("STRINGS.DAT", 0666), 0); }, false,
       "4|" + EmptyLines, "4|" + EmptyLines + "|there|-"},
      {"a directory in its place", [] { ASSERT_EQ(::mkdir("STRINGS.DAT", 0755), 0); }, false,
       "5|" + NotThere + "\nIs a directory", "5|" + NotThere + "\nIs a directory|there|-"},
      {"a dangling link into a directory that is not there",
       [] { ASSERT_EQ(::symlink("nowhere/strings.bin", "STRINGS.DAT"), 0); }, false,
       "5|" + NotThere + "\nSTRINGS.DAT: nowhere: No such file or directory",
       "5|" + NotThere + "\nSTRINGS.DAT: nowhere: No such file or directory|there|-|at nowhere"},
      {"a link through a file",
       [] {
         WriteFile("plain", "x");
         ASSERT_EQ(::symlink("plain/strings.bin", "STRINGS.DAT"), 0);
       },
       false, "5|" + NotThere + "\nSTRINGS.DAT: plain: Not a directory",
       "5|" + NotThere + "\nSTRINGS.DAT: plain: Not a directory|there|-|at plain"},
      // What a failed read gave is not taken for a short file.
      {"a file whose read fails", [] { ASSERT_EQ(::symlink("/proc/self/mem", "STRINGS.DAT"), 0); }, false,
       "5|" + NotThere + "\nInput/output error", "5|" + NotThere + "\nInput/output error|there|-"},
      {"an unreadable file",
       [] {
         WriteFile("STRINGS.DAT", Prompts());
         ASSERT_EQ(::chmod("STRINGS.DAT", 0), 0);
       },
       true, "5|" + NotThere + "\nPermission denied", "5|" + NotThere + "\nPermission denied|there|-"},
      // Only the editor needs to write it; a look reads it.
      {"a file that may be read but not written",
       [] {
         WriteFile("STRINGS.DAT", Prompts());
         ASSERT_EQ(::chmod("STRINGS.DAT", 0444), 0);
       },
       true, "5|" + NotThere + "\nPermission denied", "0||there|Permission denied|Board's own"},
      // The editor creates a missing file; where it cannot, it stops.
      {"no file", [] {}, false, "0|", "0||missing|-|" + Defaults},
      {"no file, in a directory that takes no new file", [] { ASSERT_EQ(::chmod(".", 0555), 0); }, true,
       "5|" + NotThere, "0||missing|Permission denied|" + Defaults},
      {"an own dangling link: the file is made at its end",
       [] {
         ASSERT_EQ(::mkdir("real", 0755), 0);
         ASSERT_EQ(::symlink("real/strings.bin", "STRINGS.DAT"), 0);
       },
       false, "0|", "0||missing|-|" + Defaults},
  };
  RunBoards(boards);
  EXPECT_EQ(ReadFile("board14/real/strings.bin").size(), 6486u) << "made by the editor's open";
}

TEST_F(ReaderTest, BothWaysRefuseTheLinksOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of uid 65534";
  auto chain = [](uid_t first, uid_t second) {
    return [=] {
      ASSERT_EQ(::mkdir("d", 0755), 0);
      WriteFile("d/real.dat", Prompts());
      ASSERT_EQ(::symlink("d/hop", "STRINGS.DAT"), 0);
      ASSERT_EQ(::symlink("real.dat", "d/hop"), 0);
      ASSERT_EQ(::lchown("STRINGS.DAT", first, first), 0);
      ASSERT_EQ(::lchown("d/hop", second, second), 0);
    };
  };
  const std::string first = "Link STRINGS.DAT belongs to uid 65534: not followed.";
  const std::string second = "Link d/hop belongs to uid 65534: not followed.";
  RunBoards({
      {"root's links", chain(0, 0), false, "0|", Read},
      {"another user's first link", chain(NobodyId, 0), false, "7|" + first, "7|" + first + "|there|-"},
      {"another user's second link", chain(0, NobodyId), false, "7|" + second, "7|" + second + "|there|-"},
      // Refused before anything is created where it leads.
      {"another user's dangling link",
       [] {
         ASSERT_EQ(::symlink("planted", "STRINGS.DAT"), 0);
         ASSERT_EQ(::lchown("STRINGS.DAT", NobodyId, NobodyId), 0);
       },
       false, "7|" + first, "7|" + first + "|there|-"},
  });
  EXPECT_FALSE(std::filesystem::exists("board4/planted"));
  // The refused link is named, with its owner, for the commands to report.
  ASSERT_EQ(::chdir("board3"), 0);
  StringsRecord record;
  const StringsOutcome o = ReadBoardStrings(record);
  EXPECT_EQ(o.Link, "d/hop");
  EXPECT_EQ(o.LinkOwner, NobodyId);
  ASSERT_EQ(::chdir(".."), 0);
}

// A file named on the command line is opened as named: its links are the user's own
// business, and what it cannot be is the command's file error.
TEST_F(ReaderTest, ANamedFileIsReadAsNamed) {
  WriteFile("other.dat", Prompts());
  ASSERT_EQ(::symlink("other.dat", "link.dat"), 0);
  ASSERT_EQ(::mkdir("dir.dat", 0755), 0);
  ASSERT_EQ(::mkfifo("pipe.dat", 0644), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown("link.dat", NobodyId, NobodyId), 0);
  }
  WriteFile("old.dat", "\x81\x9A\x99\x99\x99\x19");
  const struct {
    const char* Path;
    int Exit;
    bool Missing;
    std::string Reason;
  } cases[] = {
      {"other.dat", ExitOk, false, ""},
      {"link.dat", ExitOk, false, ""},
      {"nothere.dat", ExitFileError, true, "No such file or directory"},
      {"dir.dat", ExitFileError, false, "Is a directory"},
      {"pipe.dat", ExitVersion, false, ""},
      {"old.dat", ExitVersion, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    StringsRecord record;
    const StringsOutcome o = ReadNamedStrings(c.Path, record);
    EXPECT_EQ(o.Exit, c.Exit);
    EXPECT_EQ(o.Missing, c.Missing);
    EXPECT_EQ(o.Reason, c.Reason);
    if (c.Exit == ExitOk) {
      EXPECT_EQ(record.Prompts[0].Str(), "Board's own");
    }
    if (c.Exit == ExitVersion) {
      EXPECT_EQ(o.Size, c.Path == std::string("old.dat") ? 6 : 0);
    }
  }
}

}  // namespace
