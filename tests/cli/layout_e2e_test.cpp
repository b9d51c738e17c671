// Co-sysops on one board, in every layout a board directory can have: as real users
// (through setpriv), many concurrent `set`s (and line-mode sessions) of distinct items from
// two or three writers,
// while a reader holds every lock he can take on every file and directory he can open.
// Every set that answers 0 is in the file; every other one is refused as locked (6).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pty/ptyprogram.h"
#include "tests/pty/run.h"
#include "tests/support/files.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr int Sets = 80;
constexpr int ExitLockedCode = 6;

// The test's users: a sysop, two co-sysops of the board's group, a reader outside it.
struct User {
  const char* Name;
  uid_t Uid = 0;
  gid_t Gid = 0;
};
User Sysop{"vlmtsysop"}, Co1{"vlmtco1"}, Co2{"vlmtco2"}, Reader{"vlmtreader"}, Root{"root"};
gid_t BoardGroup = 0;
constexpr const char* BoardGroupName = "vlmtbbs";

// Runs a command to its end; its exit code. useradd and groupadd are tried again while
// another holds the password files.
int Sh(const std::vector<std::string>& args) {
  RunResult r{};
  for (int tries = 0; tries < 50; ++tries) {
    r = RunProgram(args[0], {args.begin() + 1, args.end()});
    if (r.Code != 10) break;  // "cannot lock /etc/passwd"
    ::usleep(20000);
  }
  return r.Code;
}

// The users and the group, made once (kept for the next run). The test programs that run
// at once make them one after the other: useradd writes the passwd file before the group
// file, so another could see a user before his group and run him without it.
bool MakeUsers(std::string& why) {
  const int serial = ::open("/tmp/vlmstr-test-users.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (serial < 0 || ::flock(serial, LOCK_EX) != 0) {
    why = std::string("no lock for making the users: ") + std::strerror(errno);
    if (serial >= 0) ::close(serial);
    return false;
  }
  struct Unlock {
    int Fd;
    ~Unlock() { ::close(Fd); }
  } unlock{serial};
  if (!::getgrnam(BoardGroupName) && Sh({"/usr/sbin/groupadd", BoardGroupName}) != 0 && !::getgrnam(BoardGroupName)) {
    why = "groupadd failed";
    return false;
  }
  BoardGroup = ::getgrnam(BoardGroupName)->gr_gid;
  for (User* u : {&Sysop, &Co1, &Co2, &Reader}) {
    if (!::getpwnam(u->Name)) {
      std::vector<std::string> args = {"/usr/sbin/useradd", "-M", "-N", "-s", "/usr/sbin/nologin"};
      if (u != &Reader) args.insert(args.end(), {"-G", BoardGroupName});
      args.push_back(u->Name);
      Sh(args);
    }
    const passwd* pw = ::getpwnam(u->Name);
    if (!pw) {
      why = std::string("useradd ") + u->Name + " failed";
      return false;
    }
    u->Uid = pw->pw_uid;
    u->Gid = pw->pw_gid;
  }
  return true;
}

// One writer's run: who, through which directory.
struct Writer {
  const User* Who;
  std::string Dir;
};

// A process of the reader that holds every lock he can take on every file and directory
// of dirs he can open (flock exclusive, OFD and classic locks, read or, where he may
// write, write), until Stop.
struct LockingReader {
  pid_t Pid = -1;
  int Release = -1;
  int Taken = 0;  // how many locks he got

  void Start(const std::vector<std::string>& dirs) {
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    Pid = ::fork();
    if (Pid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      int got = 0;
      if (::setgroups(0, nullptr) == 0 && ::setresgid(Reader.Gid, Reader.Gid, Reader.Gid) == 0 &&
          ::setresuid(Reader.Uid, Reader.Uid, Reader.Uid) == 0) {
        std::vector<std::string> names;
        for (const auto& d : dirs) {
          names.push_back(d);
          std::error_code ec;
          for (const auto& e : fs::directory_iterator(d, ec)) names.push_back(e.path());
        }
        for (const auto& n : names) {
          for (int kind = 0; kind < 3; ++kind) {
            int fd = ::open(n.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            const bool rw = fd >= 0;
            if (fd < 0) fd = ::open(n.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            struct flock l {};
            l.l_type = rw ? F_WRLCK : F_RDLCK;
            l.l_whence = SEEK_SET;
            if (kind == 0) got += ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (kind == 1) got += ::fcntl(fd, F_OFD_SETLK, &l) == 0;
            if (kind == 2) got += ::fcntl(fd, F_SETLK, &l) == 0;
          }
        }
      }
      (void)!::write(ready[1], &got, sizeof got);
      char c;
      while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    Release = release[1];
    ASSERT_EQ(::read(ready[0], &Taken, sizeof Taken), static_cast<ssize_t>(sizeof Taken));
    ::close(ready[0]);
  }
  void Stop() {
    if (Release >= 0) ::close(Release);
    Release = -1;
    if (Pid > 0) ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  ~LockingReader() { Stop(); }
};

// What one set came to.
struct SetResult {
  int Code = -1;
  std::string Out;
  std::string Err;
  bool Saved() const { return Code == 0 || Out.find("\nSaved STRINGS.DAT\n") != std::string::npos; }
};

// How a writer sets his item: the set command, or a line-mode session that sets it and
// saves (without the backup where it cannot be written: save, then save!).
enum class Front { Set, Line };

// Starts every set at once, each as its writer (setpriv with his groups, umask 002 as a
// shared board asks), and waits for them all. Set k gives item k the text "v<k>.".
std::vector<SetResult> RunSets(const std::vector<Writer>& writers, const std::string& outDir,
                               const std::vector<std::string>& extra, Front front) {
  std::vector<pid_t> pids(Sets, -1);
  for (int k = 0; k < Sets; ++k) {
    const Writer& w = writers[static_cast<size_t>(k) % writers.size()];
    std::vector<std::string> args = {"/usr/bin/setpriv", "--reuid", std::to_string(w.Who->Uid), "--regid",
                                     std::to_string(w.Who->Gid), "--init-groups", VLMSTR_PATH, "-C", w.Dir};
    const std::string value = "v" + std::to_string(k + 1) + ".";
    const std::string err = outDir + "/" + std::to_string(k), out = err + ".out", in = err + ".in";
    if (front == Front::Set) {
      args.push_back("set");
      args.insert(args.end(), extra.begin(), extra.end());
      args.insert(args.end(), {std::to_string(k + 1), value});
      WriteFile(in, "");
    } else {
      args.push_back("--line");
      WriteFile(in, "set " + std::to_string(k + 1) + " " + value + "\nsave\nsave!\nquit!\n");
    }
    pids[static_cast<size_t>(k)] = ::fork();
    if (pids[static_cast<size_t>(k)] == 0) {
      ::umask(002);
      const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int i = ::open(in.c_str(), O_RDONLY);
      ::dup2(i, 0);
      ::dup2(o, 1);
      ::dup2(fd, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  std::vector<SetResult> results(Sets);
  for (int k = 0; k < Sets; ++k) {
    int status = 0;
    ::waitpid(pids[static_cast<size_t>(k)], &status, 0);
    results[static_cast<size_t>(k)].Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    results[static_cast<size_t>(k)].Err = ReadFile(outDir + "/" + std::to_string(k));
    results[static_cast<size_t>(k)].Out = ReadFile(outDir + "/" + std::to_string(k) + ".out");
  }
  return results;
}

// The item's value as set k gives it, as it stands in STRINGS.DAT: its length byte, its text.
std::string StoredValue(int k) {
  const std::string text = "v" + std::to_string(k + 1) + ".";
  return static_cast<char>(text.size()) + text;
}

struct Layout {
  const char* Name;
  // Makes the layout under root; answers the writers, and the directories the reader locks in.
  std::function<std::vector<Writer>(const std::string& root, std::vector<std::string>& readerDirs)> Make;
  bool ReaderKeepsOut;            // a reader's lock on STRINGS.DAT itself keeps writers out here
  std::vector<std::string> Extra;  // options of set (--no-backup where no backup can be written)
  mode_t LockMode = 0;             // the mode STRINGS.LCK is made with, of STRINGS.DAT's group; 0: none made
};

void Own(const std::string& path, const User& u, gid_t g, mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), u.Uid, g), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A board directory: VLM-STR.DAT, and STRINGS.DAT unless it is left out.
void Board(const std::string& dir, const User& owner, gid_t group, mode_t dirMode, mode_t fileMode,
           bool strings = true) {
  ::mkdir(dir.c_str(), 0755);
  WriteFile(dir + "/VLM-STR.DAT", ReadFile(std::string(VLM_SAMPLES_DIR) + "/VLM-STR.DAT"));
  Own(dir + "/VLM-STR.DAT", owner, group, 0644);
  if (strings) {
    // The defaults, as `set` would create them.
    ASSERT_EQ(RunProgram(VLMSTR_PATH, {"-C", dir, "set", "80", "--default"}).Code, 0);
    ::unlink((dir + "/STRINGS.LCK").c_str());
    ::unlink((dir + "/STRINGS.BAK").c_str());
    Own(dir + "/STRINGS.DAT", owner, group, fileMode);
  }
  Own(dir, owner, group, dirMode);
}

// A plant of the reader in a directory others may write.
void PlantAsReader(const std::function<void()>& plant) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) == 0 && ::setresgid(Reader.Gid, Reader.Gid, Reader.Gid) == 0 &&
        ::setresuid(Reader.Uid, Reader.Uid, Reader.Uid) == 0)
      plant();
    ::_exit(0);
  }
  ::waitpid(pid, nullptr, 0);
}

struct Mounts {
  std::vector<std::string> Points;
  bool Bind(const std::string& from, const std::string& to) {
    if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    Points.push_back(to);
    return true;
  }
  ~Mounts() {
    for (auto it = Points.rbegin(); it != Points.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }
};

// Every layout of the table; a bind mount that fails clears canMount.
std::vector<Layout> AllLayouts(Mounts& mounts, bool& canMount) {
  const auto planted = [](const char* kind, bool strings = true) {
    return [kind, strings](const std::string& root, std::vector<std::string>& rd) {
      const std::string b = root + "/b";
      Board(b, Sysop, Sysop.Gid, 01777, 0644, strings);
      const std::string lck = b + "/STRINGS.LCK";
      PlantAsReader([&] {
        if (!std::strcmp(kind, "file")) WriteFile(lck, "x");
        if (!std::strcmp(kind, "link")) (void)!::symlink("STRINGS.DAT", lck.c_str());
        if (!std::strcmp(kind, "fifo")) (void)!::mkfifo(lck.c_str(), 0666);
        if (!std::strcmp(kind, "dir")) (void)!::mkdir(lck.c_str(), 0777);
      });
      rd = {b};
      // Without STRINGS.DAT, the first set makes it its maker's: the sysop's sessions alone.
      if (!strings) return std::vector<Writer>{{&Sysop, b}, {&Sysop, b}};
      return std::vector<Writer>{{&Sysop, b}, {&Root, b}};
    };
  };
  return {
      {"plain",
       [](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b", Sysop, Sysop.Gid, 0755, 0644);
         rd = {root + "/b"};
         return std::vector<Writer>{{&Sysop, root + "/b"}, {&Root, root + "/b"}};
       },
       false, {}},
      {"shared by a group: setgid directory, umask 002",
       [](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b", Sysop, BoardGroup, 02775, 0664);
         rd = {root + "/b"};
         return std::vector<Writer>{{&Co1, root + "/b"}, {&Co2, root + "/b"}, {&Sysop, root + "/b"}};
       },
       false, {}, 0660},
      {"shared by a group, STRINGS.DAT made by the first save",
       [](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b", Sysop, BoardGroup, 02775, 0664, false);
         rd = {root + "/b"};
         return std::vector<Writer>{{&Co1, root + "/b"}, {&Co2, root + "/b"}, {&Sysop, root + "/b"}};
       },
       false, {}, 0660},
      {"a directory the sysop cannot write",
       [](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b", Root, 0, 0755, 0664);
         Own(root + "/b/STRINGS.DAT", Sysop, BoardGroup, 0664);
         rd = {root + "/b"};
         return std::vector<Writer>{{&Sysop, root + "/b"}, {&Co1, root + "/b"}};
       },
       true, {"--no-backup"}},
      {"a hard link in a second directory",
       [](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b1", Sysop, Sysop.Gid, 0755, 0644);
         Board(root + "/b2", Sysop, Sysop.Gid, 0755, 0644, false);
         EXPECT_EQ(::link((root + "/b1/STRINGS.DAT").c_str(), (root + "/b2/STRINGS.DAT").c_str()), 0);
         rd = {root + "/b1", root + "/b2"};
         return std::vector<Writer>{{&Sysop, root + "/b1"}, {&Sysop, root + "/b2"}, {&Root, root + "/b2"}};
       },
       true, {}},
      {"a file bind mount",
       [&](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b1", Sysop, Sysop.Gid, 0755, 0644);
         Board(root + "/b2", Sysop, Sysop.Gid, 0755, 0644);
         if (!mounts.Bind(root + "/b1/STRINGS.DAT", root + "/b2/STRINGS.DAT")) canMount = false;
         rd = {root + "/b1", root + "/b2"};
         return std::vector<Writer>{{&Sysop, root + "/b1"}, {&Sysop, root + "/b2"}, {&Root, root + "/b2"}};
       },
       true, {}},
      {"a directory bind mount",
       [&](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b1", Sysop, Sysop.Gid, 0755, 0644);
         ::mkdir((root + "/b2").c_str(), 0755);
         if (!mounts.Bind(root + "/b1", root + "/b2")) canMount = false;
         rd = {root + "/b1", root + "/b2"};
         return std::vector<Writer>{{&Sysop, root + "/b1"}, {&Sysop, root + "/b2"}, {&Root, root + "/b2"}};
       },
       false, {}},
      {"a symlinked directory",
       [](const std::string& root, std::vector<std::string>& rd) {
         Board(root + "/b1", Sysop, Sysop.Gid, 0755, 0644);
         EXPECT_EQ(::symlink("b1", (root + "/b2").c_str()), 0);
         rd = {root + "/b1"};
         return std::vector<Writer>{{&Sysop, root + "/b1"}, {&Sysop, root + "/b2"}, {&Root, root + "/b2"}};
       },
       false, {}},
      {"1777, a lock file planted by the reader", planted("file"), true, {}},
      {"1777, a symlink planted by the reader", planted("link"), true, {}},
      {"1777, a FIFO planted by the reader", planted("fifo"), true, {}},
      {"1777, a directory planted by the reader", planted("dir"), true, {}},
      // The reader finds no STRINGS.DAT to lock before the first set makes it.
      {"1777 with no STRINGS.DAT yet, a lock file planted by the reader", planted("file", false), false, {}},
      {"1777 with no STRINGS.DAT yet, a symlink planted by the reader", planted("link", false), false, {}},
  };
}

// Why the layout table cannot run here; empty when it can (the users are then made).
std::string WhyNoLayouts() {
  if (::geteuid() != 0) return "needs root to act as real users and bind-mount";
  if (::access("/usr/bin/setpriv", X_OK) != 0) return "needs setpriv (util-linux)";
  std::string why;
  return MakeUsers(why) ? std::string() : why;
}

TEST(BoardLayouts, ConcurrentWritersLoseNoUpdateAndNoReaderLetsThemPass) {
  if (const std::string why = WhyNoLayouts(); !why.empty()) GTEST_SKIP() << why;
  Mounts mounts;
  bool canMount = true;
  const std::vector<Layout> layouts = AllLayouts(mounts, canMount);
  for (const Layout& layout : layouts) {
    for (const auto& [front, withReader] : {std::pair{Front::Set, false}, std::pair{Front::Set, true},
                                            std::pair{Front::Line, false}, std::pair{Front::Line, true}}) {
      SCOPED_TRACE(std::string(layout.Name) + (front == Front::Line ? ", line mode" : ", set") +
                   (withReader ? ", a reader holding every lock" : ""));
      ScratchDir root("vlmstr-layout", 0755);
      const std::string out = root / "out";
      ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
      std::vector<std::string> readerDirs;
      canMount = true;
      const std::vector<Writer> writers = layout.Make(root.Path, readerDirs);
      if (!canMount) {
        ADD_FAILURE() << "mount --bind failed: " << std::strerror(errno);
        continue;
      }
      LockingReader reader;
      if (withReader) {
        reader.Start(readerDirs);
        EXPECT_GT(reader.Taken, 0);
      }
      const std::vector<SetResult> results = RunSets(writers, out, layout.Extra, front);
      const std::string file = ReadFile(writers[0].Dir + "/STRINGS.DAT");
      int saved = 0;
      for (int k = 0; k < Sets; ++k) {
        const SetResult& r = results[static_cast<size_t>(k)];
        SCOPED_TRACE("set " + std::to_string(k + 1) + ": " + r.Err);
        if (r.Saved()) {
          ++saved;
          EXPECT_NE(file.find(StoredValue(k)), std::string::npos) << "an update lost";
        } else {
          EXPECT_EQ(r.Code, ExitLockedCode);
          EXPECT_TRUE(r.Err.find("is in use by another process") != std::string::npos ||
                      r.Err.find("is locked by a reader") != std::string::npos);
        }
      }
      if (withReader && layout.ReaderKeepsOut) {
        EXPECT_EQ(saved, 0) << "a reader's lock on the file itself keeps writers out here";
        int named = 0;
        for (const SetResult& r : results) named += r.Err.find("is locked by a reader (pid ") != std::string::npos;
        EXPECT_GT(named, 0) << "the refusal names the reader";
      } else {
        EXPECT_GT(saved, 0);
      }
      if (layout.LockMode) {
        struct stat lck {}, dat {};
        ASSERT_EQ(::stat((writers[0].Dir + "/STRINGS.LCK").c_str(), &lck), 0);
        ASSERT_EQ(::stat((writers[0].Dir + "/STRINGS.DAT").c_str(), &dat), 0);
        EXPECT_EQ(lck.st_mode & 07777, layout.LockMode);
        EXPECT_EQ(lck.st_gid, dat.st_gid);
      }
      // The names still reach one file.
      for (const Writer& w : writers) EXPECT_EQ(ReadFile(w.Dir + "/STRINGS.DAT"), file) << w.Dir;
      reader.Stop();
      for (auto it = mounts.Points.rbegin(); it != mounts.Points.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
      mounts.Points.clear();
    }
  }
}

// The editor as a row of the table: while one holds the board through one name, every set
// through every name is refused; its F10 then saves its edit. Where a reader keeps writers
// out, the editor stops at the start, naming him.
TEST(BoardLayouts, AnEditorHoldsTheBoardAgainstEveryNameUntilItsF10) {
  if (const std::string why = WhyNoLayouts(); !why.empty()) GTEST_SKIP() << why;
  Mounts mounts;
  bool canMount = true;
  const std::vector<Layout> layouts = AllLayouts(mounts, canMount);
  for (const Layout& layout : layouts) {
    for (const bool withReader : {false, true}) {
      SCOPED_TRACE(std::string(layout.Name) + ", the editor" + (withReader ? ", a reader holding every lock" : ""));
      ScratchDir root("vlmstr-layout", 0755);
      const std::string out = root / "out";
      ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
      std::vector<std::string> readerDirs;
      canMount = true;
      const std::vector<Writer> writers = layout.Make(root.Path, readerDirs);
      ASSERT_TRUE(canMount) << "mount --bind failed";
      LockingReader reader;
      if (withReader) reader.Start(readerDirs);
      const Writer& editorWriter = writers[0];
      PtyProgram editor;
      PtyOptions o;
      // With umask 002, as a shared board asks.
      o.Argv = {"/bin/sh", "-c", "umask 002; exec \"$0\" \"$@\"", "/usr/bin/setpriv", "--reuid", std::to_string(editorWriter.Who->Uid), "--regid",
                std::to_string(editorWriter.Who->Gid), "--init-groups", VLMSTR_PATH, "-C", editorWriter.Dir};
      ASSERT_TRUE(editor.Start(o)) << editor.Error;
      if (withReader && layout.ReaderKeepsOut) {
        ASSERT_TRUE(editor.WaitExit()) << editor.View.Dump();
        EXPECT_EQ(editor.ExitCode(), ExitLockedCode);
        EXPECT_NE(editor.Output.find("locked by a reader"), std::string::npos) << editor.View.Dump();
        continue;
      }
      ASSERT_TRUE(editor.WaitForText("ESC: exit")) << editor.View.Dump();
      const std::string before = ReadFile(editorWriter.Dir + "/STRINGS.DAT");
      for (const SetResult& r : RunSets(writers, out, layout.Extra, Front::Set)) {
        EXPECT_EQ(r.Code, ExitLockedCode) << r.Err;
        EXPECT_NE(r.Err.find("is in use by another process"), std::string::npos) << r.Err;
      }
      EXPECT_EQ(ReadFile(editorWriter.Dir + "/STRINGS.DAT"), before);
      editor.SendKey(VTERM_KEY_ENTER);
      editor.Send("Ed");
      editor.SendKey(VTERM_KEY_ENTER);
      editor.SendKey(VTERM_KEY_FUNCTION(10));
      // Where no backup can be written, a second F10 saves without it.
      ASSERT_TRUE(editor.WaitFor([&] { return editor.Exited || editor.View.Contains("No backup"); }))
          << editor.View.Dump();
      if (!editor.Exited) editor.SendKey(VTERM_KEY_FUNCTION(10));
      ASSERT_TRUE(editor.WaitExit()) << editor.View.Dump();
      EXPECT_EQ(editor.ExitCode(), 0);
      for (const Writer& w : writers)
        EXPECT_EQ(ReadFile(w.Dir + "/STRINGS.DAT").substr(6, 3), std::string("\x02") + "Ed") << w.Dir;
      reader.Stop();
      for (auto it = mounts.Points.rbegin(); it != mounts.Points.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
      mounts.Points.clear();
    }
  }
}

}  // namespace
