// A run as another user: the program is started from a copy that user can reach, though
// it lies in a directory closed to everyone else (a checkout in /root), as that user and
// group with no other groups; the directory it runs in is entered as that user.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/pty/pty.h"
#include "tests/pty/run.h"
#include "tests/support/scratch.h"

namespace {

// /usr/bin/id copied into a directory of mode 0700.
struct ClosedProgram {
  ScratchDir Dir{"vlmstr-closed"};
  std::string Path = Dir / "id";
  ClosedProgram() { std::filesystem::copy_file("/usr/bin/id", Path); }
};

TEST(RunAsAnotherUser, AProgramInAClosedDirectoryRunsAsThatUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  ClosedProgram id;
  const std::string user = std::to_string(OtherUser) + "\n";
  struct Case {
    const char* Arg;
    std::string Want;
  } cases[] = {{"-u", user}, {"-g", user}, {"-G", user}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arg);
    const RunResult r = RunProgram(id.Path, {c.Arg}, {.Cwd = "/", .User = OtherUser});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, c.Want);
  }
  // Without the user, the program itself runs, as ourselves.
  EXPECT_EQ(RunProgram(id.Path, {"-u"}).Out, "0\n");
}

TEST(RunAsAnotherUser, ADirectoryThatUserCannotEnterIsNotEntered) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  ScratchDir closed{"vlmstr-closed"};
  const RunResult r = RunProgram("/usr/bin/id", {"-u"}, {.Cwd = closed.Path, .User = OtherUser});
  EXPECT_EQ(r.Code, 127);
  EXPECT_EQ(r.Out, "");
}

TEST(RunAsAnotherUser, OnAPseudoTerminalToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  ClosedProgram id;
  int master = -1, slave = -1;
  std::string err;
  ASSERT_TRUE(OpenPty(25, 80, master, slave, err)) << err;
  const pid_t pid = SpawnOnPty(slave, {id.Path, "-u"}, {}, "/", err, nullptr, OtherUser);
  ASSERT_GT(pid, 0) << err;
  ::close(slave);
  std::string out;
  while (ReadAvailable(master, out, 5000) > 0) {
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(out, std::to_string(OtherUser) + "\r\n");
}

}  // namespace
