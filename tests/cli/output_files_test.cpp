// The files commands write besides the board (export FILE, export --po FILE, merge -o
// OUT): written whole or not at all, the old file kept whole on a full disk or under a
// file-size limit with the cause on standard error, its mode kept; a board's STRINGS.DAT
// is never the target of text, and merge into one saves it as F10 does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/cli/board_support.h"

namespace {

// The commands, each writing to out.
struct Writing {
  const char* Name;
  std::function<std::vector<std::string>(const Board&, const std::string& out)> Args;
};

std::vector<Writing> Writings() {
  return {
      {"export FILE", [](const Board&, const std::string& out) { return std::vector<std::string>{"export", out}; }},
      {"export --po FILE",
       [](const Board&, const std::string& out) { return std::vector<std::string>{"export", "--po", out}; }},
      {"merge -o OUT",
       [](const Board& b, const std::string& out) {
         for (const char* side : {"base.dat", "ours.dat", "theirs.dat"}) WriteFile(b / side, b.Strings());
         return std::vector<std::string>{"merge", "-o", out, b / "base.dat", b / "ours.dat", b / "theirs.dat"};
       }},
  };
}

// The names in dir, sorted, blank-separated.
std::string Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

constexpr const char* OldText = "the old file, kept whole\n";

TEST(OutputFiles, ReplacedWholeWithTheModeKept) {
  for (const Writing& w : Writings()) {
    SCOPED_TRACE(w.Name);
    Board board;
    const std::string dir = board / "out";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const std::string out = dir + "/result";
    WriteFile(out, OldText);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    const RunResult r = board.Run(w.Args(board, out));
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(ReadFile(out), OldText);
    struct stat st;
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir), "result") << "no file left beside it";
  }
}

// A link in a sticky directory others may write is followed only for its owner or the
// directory's, as the kernel guards such directories: another user's link there cannot send
// the text over a file of the one who runs export.
TEST(OutputFiles, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const struct {
    const char* Name;
    uid_t LinkOwner;
    bool Followed;
  } cases[] = {
      {"a link of another user", 1000, false},
      {"a link of the one who runs export", OtherUser, true},
      {"a link of the directory's owner", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board;
    ASSERT_EQ(::chmod(board.Path.c_str(), 0755), 0);
    // The file of the one who runs export, in a directory of his.
    const std::string shared = board / "shared", home = board / "home", victim = home + "/victim",
                      link = shared + "/out";
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), OtherUser, OtherUser), 0);
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(victim, OldText);
    ASSERT_EQ(::chown(victim.c_str(), OtherUser, OtherUser), 0);
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
    const RunResult r = board.RunAs(OtherUser, {"export", link});
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    if (c.Followed) {
      EXPECT_EQ(r.Code, 0) << r.Err;
      EXPECT_NE(ReadFile(victim), OldText);
    } else {
      EXPECT_EQ(r.Code, 8);
      EXPECT_EQ(r.Err, "vlmstr: " + link + ": Permission denied\n");
      EXPECT_EQ(ReadFile(victim), OldText);
    }
  }
}

// A file-size limit below what is written, and a full disk: the old file whole, the cause
// on standard error, exit code 8, nothing left beside it.
TEST(OutputFiles, AFullDiskOrASizeLimitLeavesTheOldFileWhole) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit (util-linux)";
  for (const bool fullDisk : {false, true}) {
    for (const Writing& w : Writings()) {
      SCOPED_TRACE(std::string(w.Name) + (fullDisk ? ", a full disk" : ", a size limit of 4096 bytes"));
      Board board;
      const std::string dir = board / "out";
      ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
      struct Unmount {
        std::string Path;
        ~Unmount() {
          if (!Path.empty()) ::umount2(Path.c_str(), MNT_DETACH);
        }
      } unmount;
      if (fullDisk) {
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=32k") != 0)
          GTEST_SKIP() << "cannot mount a small tmpfs (" << std::strerror(errno) << "); needs root";
        unmount.Path = dir;
      }
      const std::string out = dir + "/result";
      WriteFile(out, OldText);
      if (fullDisk) {
        const int fd = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        char block[512] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        ::close(fd);
      }
      std::vector<std::string> args = w.Args(board, out);
      args.insert(args.begin(), {"-C", board.Path});
      const RunResult r = fullDisk ? RunProgram(VLMSTR_PATH, args)
                                   : [&] {
                                       args.insert(args.begin(), {"--fsize=4096", VLMSTR_PATH});
                                       return RunProgram("/usr/bin/prlimit", args);
                                     }();
      EXPECT_EQ(r.Code, 8);
      EXPECT_EQ(r.Err, "vlmstr: " + out + (fullDisk ? ": No space left on device\n" : ": File too large\n"));
      EXPECT_EQ(ReadFile(out), OldText);
      EXPECT_EQ(Names(dir), fullDisk ? "filler result" : "result");
    }
  }
}

// Standard output under a file-size limit: the cause said, never a silent end by SIGXFSZ.
TEST(OutputFiles, ASizeLimitOnStandardOutputIsSaid) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit (util-linux)";
  Board board;
  const RunResult r = RunProgram("/usr/bin/prlimit", {"--fsize=4096", "/bin/sh", "-c",
                                                      std::string(VLMSTR_PATH) + " -C " + board.Path + " export >" +
                                                          (board / "out.txt")});
  EXPECT_EQ(r.Code, 8);
  EXPECT_EQ(r.Err, "vlmstr: standard output: File too large\n");
}

// Text output onto a board's STRINGS.DAT, by its name, by another name of its file or by
// a link: refused, and the board left as it was.
TEST(OutputFiles, TextIsNeverWrittenOverABoardsStringsFile) {
  const struct {
    const char* Name;
    std::function<std::string(const Board&)> Target;
  } cases[] = {
      {"its name", [](const Board&) { return std::string("STRINGS.DAT"); }},
      {"a hard link",
       [](const Board& b) {
         ::link((b / "STRINGS.DAT").c_str(), (b / "other.dat").c_str());
         return b / "other.dat";
       }},
      {"a symbolic link",
       [](const Board& b) {
         (void)!::symlink("STRINGS.DAT", (b / "link.txt").c_str());
         return b / "link.txt";
       }},
  };
  for (const auto& c : cases) {
    for (const bool po : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (po ? ", --po" : ""));
      Board board;
      const std::string before = board.Strings();
      const std::string target = c.Target(board);
      const RunResult r = board.Run(po ? std::vector<std::string>{"export", "--po", target}
                                       : std::vector<std::string>{"export", target});
      EXPECT_EQ(r.Code, 8);
      EXPECT_EQ(r.Err, "vlmstr: " + target + ": is a board's STRINGS.DAT, which export does not write over; nothing "
                       "written\n");
      EXPECT_EQ(board.Strings(), before);
      EXPECT_FALSE(std::filesystem::exists(board / "STRINGS.BAK"));
    }
  }
}

// merge -o into another board's STRINGS.DAT: saved under that board's lock, with its backup.
TEST(OutputFiles, MergeIntoAnotherBoardSavesItAsTheEditorDoes) {
  Board here, other;
  const std::string base = here / "base.dat", ours = here / "ours.dat", theirs = here / "theirs.dat";
  WriteFile(base, here.Strings());
  WriteFile(ours, here.Strings());
  WriteFile(theirs, WithSlot(here.Strings(), 3, "theirs"));
  const std::string before = other.Strings();
  RunResult r = here.Run({"merge", "-o", other / "STRINGS.DAT", base, ours, theirs});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(SlotBytes(other.Strings(), 3), SlotBytes(WithSlot(before, 3, "theirs"), 3));
  EXPECT_EQ(ReadFile(other / "STRINGS.BAK"), before);
  EXPECT_TRUE(std::filesystem::exists(other / "STRINGS.LCK"));
}

}  // namespace

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include "cli/commands.h"
#include "data/safe_write.h"

namespace {

int ReadyFd = -1;

// Killed with SIGKILL halfway through the write of its file, or with the new file named
// and not yet renamed over the old one: the old file stays whole, and nothing is left
// beside it once the command has run again.
TEST(OutputFiles, KilledMidwayLeavesTheOldFileWhole) {
  const struct {
    const char* Name;
    int (*Command)(int, char**);
    std::vector<std::string> Args;
  } cases[] = {
      {"export FILE", ExportCommand, {"export", "out/result"}},
      {"export --po FILE", ExportCommand, {"export", "--po", "out/result"}},
      {"merge -o OUT", MergeCommand, {"merge", "-o", "out/result", "STRINGS.DAT", "STRINGS.DAT", "STRINGS.DAT"}},
  };
  for (const auto& c : cases)
  for (const bool atRename : {false, true}) {
    SCOPED_TRACE(std::string(c.Name) + (atRename ? ", killed before the rename" : ", killed in the write"));
    Board board;
    const std::string dir = board / "out";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    WriteFile(dir + "/result", OldText);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ReadyFd = ready[1];
      if (::chdir(board.Path.c_str()) != 0) ::_exit(1);
      if (atRename) {
        SafeWriteSys.Rename = [](const char*, const char*) -> int {
          (void)!::write(ReadyFd, "r", 1);
          for (;;) ::pause();
          return 0;
        };
      } else {
        SafeWriteSys.Write = [](int fd, const void* buf, size_t n) -> ssize_t {
          const ssize_t done = ::write(fd, buf, n / 2);
          (void)!::write(ReadyFd, "w", 1);
          for (;;) ::pause();
          return done;
        };
      }
      std::vector<std::string> args = c.Args;
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::_exit(c.Command(static_cast<int>(args.size()), argv.data()));
    }
    ::close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the child never reached the write";
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(dir + "/result"), OldText);
    if (atRename) {
      // The named new file is left by the kill; the next run of the command removes it.
      EXPECT_NE(Names(dir), "result");
      std::vector<std::string> again = c.Args;
      for (auto& a : again)
        if (a.rfind("out/", 0) == 0 || a == "STRINGS.DAT") a = board / a;
      const RunResult r = board.Run(again);
      EXPECT_EQ(r.Code, 0) << r.Err;
      EXPECT_NE(ReadFile(dir + "/result"), OldText);
    }
    EXPECT_EQ(Names(dir), "result");
  }
}

}  // namespace

#include "data/strings_store.h"

namespace {

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A board's lock file is never replaced by a command's output: a new one beside the one a
// session holds would let a second writer in.
TEST(OutputFiles, NoOutputReplacesTheLockFileASessionHolds) {
  const struct {
    const char* Name;
    std::function<std::vector<std::string>(const Board&, const std::string& out)> Args;
    std::string Err;
  } cases[] = {
      {"export FILE", [](const Board&, const std::string& out) { return std::vector<std::string>{"export", out}; },
       "is a board's lock file STRINGS.LCK, which export does not write over; nothing written"},
      {"merge -o OUT",
       [](const Board& b, const std::string& out) {
         return std::vector<std::string>{"merge", "-o", out, b / "STRINGS.DAT", b / "STRINGS.DAT", b / "STRINGS.DAT"};
       },
       "is a board's lock file STRINGS.LCK, which merge does not write over; nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board;
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const char ok = ::chdir(board.Path.c_str()) == 0 && LockStrings().Ok() ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, 'y');
    const std::string lock = board / "STRINGS.LCK";
    const ino_t held = InodeOf(lock);
    ASSERT_NE(held, 0u);
    const RunResult r = board.Run(c.Args(board, lock));
    EXPECT_EQ(r.Code, 8);
    EXPECT_EQ(r.Err, "vlmstr: " + lock + ": " + c.Err + "\n");
    EXPECT_EQ(InodeOf(lock), held);
    EXPECT_EQ(board.Run({"set", "1", "x"}).Code, 6) << "the session still holds the board";
    ::close(release[1]);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace
