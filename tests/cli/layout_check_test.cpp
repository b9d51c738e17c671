// check warns about the board layouts where a reader may keep the writers out or another
// user may plant the lock file, and about none other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/board_support.h"

namespace {

// Runs `check` on a board put into one layout per table row and compares its whole standard output
// with the warnings that row expects plus the closing count. Each row's Setup changes modes,
// owners or links on a new Board, then the program runs either as root or, through setpriv, as uid
// 65534. The expected texts carry the modes, uids and error words that the setups produce, so a
// change to a setup has to be matched in its text.
TEST(LayoutCheck, WarnsAboutLayoutsWhereAReaderMayKeepWritersOut) {
  // The setups ignore what chown answers, so without root the rows would go on with the wrong
  // owners instead of stopping.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv (util-linux)";
  const std::string others =
      "STRINGS.DAT: warning: the directory may be written by others (mode 1777): a lock file, link, FIFO or "
      "directory another user plants as STRINGS.LCK is not used, and the writers then lock STRINGS.DAT itself, "
      "where a reader's lock keeps them out; give the directory to the board's writers (chmod 2775, of their group)";
  const std::string planted =
      "STRINGS.DAT: warning: Lock file STRINGS.LCK belongs to uid 65534, mode 0600: not used; the writers then lock "
      "STRINGS.DAT itself, where a reader's lock keeps them out; remove it (its owner, the directory's owner or root)";
  // Permission denied comes from the row's run as uid 65534: the row gives away STRINGS.DAT alone,
  // not the directory.
  const std::string noRoom =
      "STRINGS.DAT: warning: STRINGS.LCK is not there and cannot be made here (Permission denied): the writers then "
      "lock STRINGS.DAT itself, where a reader's lock keeps them out; let the board's writers create STRINGS.LCK in "
      "its directory";
  const std::string names =
      "STRINGS.DAT: warning: STRINGS.DAT has names in other directories (hard links or mounts): saves lock the file "
      "itself and write it in place, where a reader's lock keeps writers out; give it one name";
  const std::string shut =
      "STRINGS.DAT: warning: Lock file STRINGS.LCK (uid 0, mode 0600) may not be opened by this user (Permission "
      "denied): the writers then lock STRINGS.DAT itself, where a reader's lock keeps them out; its owner's next "
      "session mends it";
  const struct {
    const char* Name;
    std::function<void(const Board&)> Setup;
    // Root passes over permission bits, so the rows that expect "Permission denied" can't be run
    // as root.
    bool AsSysop;  // run by uid 65534 (the owner of STRINGS.DAT, or of its group), who may not write the directory
    std::vector<std::string> Warnings;
  } cases[] = {
      {"plain", [](const Board&) {}, false, {}},
      {"a lock file of the board's writers", [](const Board& b) { WriteFile(b / "STRINGS.LCK", ""), ::chmod((b / "STRINGS.LCK").c_str(), 0600); }, false, {}},
      {"a directory others may write", [](const Board& b) { ::chmod(b.Path.c_str(), 01777); }, false, {others}},
      {"a directory others may write, before STRINGS.DAT is made",
       [](const Board& b) { ::unlink((b / "STRINGS.DAT").c_str()), ::chmod(b.Path.c_str(), 01777); }, false,
       {"STRINGS.DAT: warning: not found; the editor creates it with the default prompts", others}},
      {"a lock file planted by another user",
       [](const Board& b) {
         // Written by root, then given away. This row runs as root, who could open a 0600 file of
         // any owner, so the warning has to come from the owner and not from a failed open.
         WriteFile(b / "STRINGS.LCK", "");
         ::chown((b / "STRINGS.LCK").c_str(), 65534, 65534);
         ::chmod((b / "STRINGS.LCK").c_str(), 0600);
       },
       false, {planted}},
      {"a directory the sysop cannot write", [](const Board& b) { ::chown((b / "STRINGS.DAT").c_str(), 65534, 65534); },
       true, {noRoom}},
      {"a lock file of a writer, shut to the group that may write STRINGS.DAT",
       [](const Board& b) {
         ::chown((b / "STRINGS.DAT").c_str(), 0, 65534);
         ::chmod((b / "STRINGS.DAT").c_str(), 0664);
         // The group 65534 may write STRINGS.DAT (0664) but has no bits on this file (0600), and
         // uid 0 stays its owner.
         WriteFile(b / "STRINGS.LCK", "");
         ::chown((b / "STRINGS.LCK").c_str(), 0, 65534);
         ::chmod((b / "STRINGS.LCK").c_str(), 0600);
       },
       true, {shut}},
      {"a hard link", [](const Board& b) { ::link((b / "STRINGS.DAT").c_str(), (b / "other.DAT").c_str()); }, false,
       {names}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board;
    c.Setup(board);
    const RunResult r =
        c.AsSysop ? RunProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", VLMSTR_PATH,
                                                    "-C", board.Path, "check"})
                  : board.Run({"check"});
    std::vector<std::string> want = c.Warnings;
    // Two warnings give "0 errors, 2 warnings", one gives "1 warning", and none gives "0
    // warnings".
    want.push_back("0 errors, " + std::to_string(c.Warnings.size()) + (c.Warnings.size() == 1 ? " warning" : " warnings"));
    // Equality of the full list also fails on an extra warning or another order.
    EXPECT_EQ(Lines(r.Out), want) << r.Err;
    // Warnings alone leave the exit code at 0.
    EXPECT_EQ(r.Code, 0);
  }
}

}  // namespace
