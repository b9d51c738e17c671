// The editor given damaged and hostile STRINGS.DAT and VLM-STR.DAT files, run for real in
// a pseudo-terminal: each case ends with its message and exit code, or comes up and is
// left without saving, within a deadline and a memory bound, writing nothing, and with
// the terminal given back and the message still readable afterwards.
#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/pty/ptyprogram.h"
#include "tests/e2e/hardening_support.h"

#if VLM_HAVE_EDITOR

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// Peak resident memory any one run may reach. The sanitizers' shadow memory and
// quarantine take their own share, so that build gets a larger bound.
constexpr long RssBoundKb = Sanitized ? 32 * 1024 : 12 * 1024;
// How long any one run may take, from start to exit.
constexpr auto RunDeadline = Sanitized ? 30s : 10s;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

const std::string V13("\x81\x66\x66\x66\x66\x26", 6);

std::string Sample() { return SampleDefinitions(); }

// The help lines of the sample's 80 items, in order.
std::vector<std::string> SampleHelps() {
  const std::string s = Sample();
  std::vector<std::string> lines;
  for (size_t at = 0; at < s.size();) {
    size_t end = s.find("\r\n", at);
    if (end == std::string::npos) end = s.size();
    lines.push_back(s.substr(at, end - at));
    at = end + 2;
  }
  std::vector<std::string> helps;
  for (size_t i = 1; i < lines.size(); i += 3) helps.push_back(lines[i]);
  return helps;
}

// 80 letters and digits, no pipe codes.
const std::string Letters80 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQR";

// STRINGS.DAT of version 1.3 whose slot k holds "Prompt <k> here".
std::string PlainStrings() {
  return StringsBytesOf([](int k) { return "Prompt " + std::to_string(k) + " here"; }, '\0');
}

// The screen as one string, row after row, one entry per cell: a text that wrapped at
// the right margin reads on.
std::string ScreenText(const VtView& v) {
  std::string s;
  for (int r = 0; r < v.Rows; ++r)
    for (int c = 0; c < v.Cols; ++c) s += v.CellText(c, r);
  return s;
}

// The peak memory of one run is taken by this program itself, started again as a thin
// parent of the editor: with this variable set it runs the rest of its command line,
// waits for it with wait4 and writes the child's peak resident memory (KB) to the file
// the variable names, then ends as the child did. A fresh parent is small, so what the
// child held before its exec does not count this test's own data.
constexpr const char* PeakRssVar = "VLM_HARDENING_PEAK_RSS_FILE";

[[maybe_unused]] const bool RanAsMeasuringParent = [] {
  const char* to = std::getenv(PeakRssVar);
  if (to == nullptr) return false;
  const std::string out = to;
  ::unsetenv(PeakRssVar);
  std::ifstream cmd("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string a; std::getline(cmd, a, '\0');) args.push_back(a);
  if (args.size() < 2) ::_exit(127);
  const pid_t pid = ::fork();
  if (pid == 0) ExecInChild({args.begin() + 1, args.end()}, ChangedEnvironment({}), "", -1);
  int status = 0;
  rusage use{};
  while (::wait4(pid, &status, 0, &use) < 0 && errno == EINTR) {
  }
  std::ofstream(out) << use.ru_maxrss;
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}();

std::string SelfPath() { return fs::read_symlink("/proc/self/exe").string(); }

struct Files {
  std::string Strings;      // STRINGS.DAT's bytes
  bool StringsAbsent = false;
  std::string Defs;         // VLM-STR.DAT's bytes
  bool DefsAbsent = false;
};

struct Case {
  const char* Name;
  std::function<Files()> Make;
  // How the files are laid down beyond their bytes (a directory, modes); may be empty.
  std::function<void(const Scratch&)> Arrange;
  int Code;                          // exit code
  std::vector<std::string> Shown;    // texts on the screen after the end (UTF-8)
  bool Runs = false;                 // the editor comes up; it is left with Esc, Y, Enter
  std::function<void(PtyProgram&)> WhileUp = nullptr;  // checks and keys while page 1 is up
  bool Unprivileged = false;         // run as another user (OtherUser)
  std::function<void(const VtView&)> AfterEnd = nullptr;  // checks of the screen after the end
};

bool PageUp(const VtView& v) {
  return v.AltScreen && v.RowText(0).find("VELMORAN") != std::string::npos &&
         v.RowText(23).find("ESC: exit") != std::string::npos;
}

// The item number at the start of a page row ("NN. " from column 1), or -1.
int ItemNumberOn(const VtView& v, int row) {
  std::string t;
  for (int c = 1; c <= 4; ++c) t += v.CellText(c, row);
  if (t.size() != 4 || t[2] != '.' || t[3] != ' ') return -1;
  if (t[0] == ' ') t[0] = '0';
  if (t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9') return -1;
  return (t[0] - '0') * 10 + (t[1] - '0');
}

// Nothing can be seen on the row: every cell is blank or drawn in its background colour
// (the windows' frames are black on black).
bool LooksBlank(const VtView& v, int row) {
  for (int c = 0; c < v.Cols; ++c)
    if (v.CellText(c, row) != " " && v.CellFg(c, row) != v.CellBg(c, row)) return false;
  return true;
}

const std::string NotThere = "File Error: STRINGS.DAT does not exist.  Please run configuration.";
// The line that ends every refusal of the board's files.
const std::string CheckLine = "Run vlmstr check for every problem in both files and how to fix it.";

void RunCase(const Case& k) {
  SCOPED_TRACE(k.Name);
  Scratch dir;
  ASSERT_FALSE(dir.Path.empty());
  // Of the definitions, which may be tens of megabytes, only a digest is kept.
  std::string strings;
  size_t defsDigest = 0;
  bool stringsAbsent = false, defsAbsent = false;
  {
    const Files f = k.Make();
    if (!f.StringsAbsent) WriteFile(dir / "STRINGS.DAT", f.Strings);
    if (!f.DefsAbsent) WriteFile(dir / "VLM-STR.DAT", f.Defs);
    strings = f.Strings;
    defsDigest = std::hash<std::string>{}(f.Defs);
    stringsAbsent = f.StringsAbsent;
    defsAbsent = f.DefsAbsent;
  }
  if (k.Arrange) k.Arrange(dir);
  const std::set<std::string> files = ListDir(dir.Path);

  PtyProgram p;
  const termios before = p.Modes();
  Scratch measure;  // outside the editor's directory, where no new file may appear
  ASSERT_FALSE(measure.Path.empty());
  PtyOptions o;
  // Unprivileged, the measuring parent runs as the other user too, and leaves its measure there.
  if (k.Unprivileged) {
    o.User = OtherUser;
    ASSERT_EQ(::chmod(measure.Path.c_str(), 0777), 0);
  }
  std::string why;
  o.Argv = {SelfPath(), ProgramFor(VLMSTR_PATH, o.User, why)};
  ASSERT_NE(o.Argv[1], "") << why;
  o.Env = {std::string(PeakRssVar) + "=" + (measure / "peak")};
  o.Cwd = dir.Path;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(p.Start(o)) << p.Error;
  if (k.Runs) {
    ASSERT_TRUE(p.WaitFor([&] { return PageUp(p.View) || p.Exited; }, RunDeadline)) << p.View.Dump();
    ASSERT_FALSE(p.Exited) << p.View.Dump();
    if (k.WhileUp) k.WhileUp(p);
    p.SendKey(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(p.WaitForText("Abort Configuration")) << p.View.Dump();
    p.Send("y\r");
  }
  ASSERT_TRUE(p.WaitExit(RunDeadline)) << "still running after the deadline\n" << p.View.Dump();
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(p.TermSignal(), 0);
  EXPECT_EQ(p.ExitCode(), k.Code);
  EXPECT_LT(took, RunDeadline);
  long peakKb = -1;
  std::ifstream(measure / "peak") >> peakKb;
  EXPECT_GT(peakKb, 0) << "no measure of the run's memory";
  EXPECT_LT(peakKb, RssBoundKb);
  EXPECT_TRUE(SameModes(before, p.Modes()));
  EXPECT_FALSE(p.View.AltScreen);
  EXPECT_EQ(p.View.Bells, 0);
  if (k.AfterEnd) k.AfterEnd(p.View);
  const std::string screen = ScreenText(p.View);
  for (const std::string& text : k.Shown) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << p.View.Dump();
  }

  // Nothing written: the files as they were, and no file more or less.
  std::error_code ec;
  fs::permissions(dir / "STRINGS.DAT", fs::perms::owner_all, fs::perm_options::add, ec);
  EXPECT_EQ(BoardListing(dir.Path), files);
  if (!stringsAbsent) {
    EXPECT_EQ(ReadFile(dir / "STRINGS.DAT"), strings);
  } else if (fs::is_directory(dir / "STRINGS.DAT")) {
    EXPECT_TRUE(fs::is_empty(dir / "STRINGS.DAT"));
  }
  if (!defsAbsent) {
    EXPECT_EQ(std::hash<std::string>{}(ReadFile(dir / "VLM-STR.DAT")), defsDigest);
  }
}

TEST(HardeningFiles, HostileStringsFiles) {
  const std::string plain = PlainStrings();
  // Slots 0 and 79 (items 1 and 80, the first and the last of the record) claim more
  // than their 80 characters.
  auto longSlots = [&](uint8_t len) {
    return [=] {
      std::string s = plain;
      for (size_t at : {size_t{6}, size_t{6 + 81 * 79}}) {
        s[at] = static_cast<char>(len);
        s.replace(at + 1, 80, Letters80);
      }
      return Files{s, false, Sample()};
    };
  };
  // Each shows cut to its first 80 characters: 47 of them in the preview, then ">";
  // the rows after them show their own slots.
  auto previewsCut = [](PtyProgram& p) {
    const std::string cut = Letters80.substr(0, 47) + ">";
    EXPECT_TRUE(p.WaitFor([&] { return p.View.RowText(2).find(cut) != std::string::npos; })) << p.View.Dump();
    EXPECT_NE(p.View.RowText(3).find("Prompt 1 here"), std::string::npos) << p.View.Dump();
    for (int page = 2; page <= 5; ++page) p.SendKey(VTERM_KEY_PAGEDOWN);
    EXPECT_TRUE(p.WaitFor([&] { return ItemNumberOn(p.View, 9) == 80; })) << p.View.Dump();
    EXPECT_NE(p.View.RowText(9).find(cut), std::string::npos) << p.View.Dump();
    EXPECT_TRUE(LooksBlank(p.View, 10)) << p.View.Dump();
  };
  auto promptShown = [](int slot) {
    return [=](PtyProgram& p) {
      EXPECT_NE(p.View.RowText(2 + slot).find("Prompt " + std::to_string(slot) + " here"), std::string::npos)
          << p.View.Dump();
    };
  };
  // Every page drawn once, each row of items under its own number: whatever the slots
  // hold, no value reaches past its own row, and none rings the bell.
  auto everyPage = [](PtyProgram& p) {
    const std::vector<std::string> helps = SampleHelps();
    for (int page = 1; page <= 5; ++page) {
      if (page > 1) p.SendKey(VTERM_KEY_PAGEDOWN);
      const int first = (page - 1) * 18 + 1, last = page < 5 ? first + 17 : 80;
      // The page's first help text on the help line tells that the page is drawn.
      EXPECT_TRUE(p.WaitFor([&] { return p.View.RowText(21).find(helps[first - 1]) != std::string::npos; }))
          << "page " << page << "\n" << p.View.Dump();
      std::vector<int> wanted, shown;
      for (int n = first; n <= last; ++n) {
        wanted.push_back(n);
        shown.push_back(ItemNumberOn(p.View, 2 + n - first));
      }
      EXPECT_EQ(shown, wanted) << "page " << page << "\n" << p.View.Dump();
      EXPECT_TRUE(LooksBlank(p.View, 1)) << "page " << page << "\n" << p.View.Dump();
    }
  };
  const Case cases[] = {
      {"STRINGS.DAT a directory", [] { return Files{"", true, Sample()}; },
       [](const Scratch& d) { fs::create_directory(d / "STRINGS.DAT"); }, ExitNoStrings,
       {NotThere, "Is a directory", CheckLine}},
      {"6485 bytes load", [&] { return Files{plain.substr(0, 6485), false, Sample()}; }, nullptr,
       0, {"xR/QB!"}, true, promptShown(0)},
      {"6487 bytes load", [&] { return Files{plain + "\x7F", false, Sample()}; }, nullptr, 0,
       {"xR/QB!"}, true, promptShown(1)},
      {"slot length bytes 81", longSlots(81), nullptr, 0, {"xR/QB!"}, true, previewsCut},
      {"slot length bytes 255", longSlots(255), nullptr, 0, {"xR/QB!"}, true, previewsCut},
      {"random bytes with the right version", [] { return Files{V13 + RandomBytes(6480, 7), false, Sample()}; },
       nullptr, 0, {"xR/QB!"}, true, everyPage},
      {"a named pipe in its place reads as empty: another version", [] { return Files{"", true, Sample()}; },
       [](const Scratch& d) { ::mkfifo((d / "STRINGS.DAT").c_str(), 0644); }, ExitVersion,
       {"VELMORAN.  The configuration file is from version  0.0000000000E+00 and", CheckLine}},
      {"empty file: another version", [] { return Files{"", false, Sample()}; }, nullptr, ExitVersion,
       {"The STRINGS.DAT file is not compatible with the current version of",
        "VELMORAN.  The configuration file is from version  0.0000000000E+00 and",
        "the current version of VELMORAN is  1.3000000000E+00.  Please delete",
        "your STRINGS.DAT and run your configuration program.", CheckLine}},
  };
  for (const Case& k : cases) RunCase(k);
}

// Root reads any file, so the editor runs as another user here.
TEST(HardeningFiles, UnreadableStringsFileAsAnUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the editor as another user";
  const std::string plain = PlainStrings();
  RunCase({"unreadable file", [&] { return Files{plain, false, Sample()}; },
           [](const Scratch& d) { ::chmod((d / "STRINGS.DAT").c_str(), 0); }, ExitNoStrings,
           {NotThere, "Permission denied", CheckLine}, false, nullptr, true});
}

TEST(HardeningFiles, MissingStringsFileIsCreatedWithTheDefaults) {
  Scratch dir;
  ASSERT_FALSE(dir.Path.empty());
  WriteFile(dir / "VLM-STR.DAT", Sample());
  PtyProgram p;
  const termios before = p.Modes();
  PtyOptions o;
  o.Argv = {VLMSTR_PATH};
  o.Cwd = dir.Path;
  ASSERT_TRUE(p.Start(o)) << p.Error;
  ASSERT_TRUE(p.WaitFor([&] { return PageUp(p.View) || p.Exited; }, RunDeadline)) << p.View.Dump();
  EXPECT_NE(p.View.RowText(2).find("Press ENTER to continue|**"), std::string::npos) << p.View.Dump();
  p.SendKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(p.WaitForText("Abort Configuration")) << p.View.Dump();
  p.Send("y\r");
  ASSERT_TRUE(p.WaitExit(RunDeadline));
  EXPECT_EQ(p.ExitCode(), 0);
  EXPECT_TRUE(SameModes(before, p.Modes()));
  EXPECT_FALSE(p.View.AltScreen);
  // The one file written is the new STRINGS.DAT: 6486 bytes of version 1.3; no temporary file is left.
  EXPECT_EQ(BoardListing(dir.Path), (std::set<std::string>{"STRINGS.DAT", "VLM-STR.DAT"}));
  const std::string made = ReadFile(dir / "STRINGS.DAT");
  ASSERT_EQ(made.size(), 6486u);
  EXPECT_EQ(made.substr(0, 6), V13);
}

// The sample definitions with line `index` (0: item 1's name, 1: its help, 2: its type) replaced.
std::string SampleWithLine(int index, const std::string& line) {
  const std::string sample = Sample();
  size_t a = 0;
  for (int i = 0; i < index; ++i) a = sample.find("\r\n", a) + 2;
  return sample.substr(0, a) + line + sample.substr(sample.find('\r', a));
}

TEST(HardeningFiles, HostileDefinitionFiles) {
  const std::string sample = Sample();
  const std::string plain = PlainStrings();
  auto millions = [] {
    std::string defs;
    defs.reserve(13'000'000);
    for (int i = 0; i < 1'000'000; ++i) defs += "N\r\nH\r\nsstr\r\n";
    return defs;
  };
  std::string lfOnly;
  for (char c : sample)
    if (c != '\r') lfOnly += c;

  const Case cases[] = {
      {"VLM-STR.DAT missing", [&] { return Files{plain, false, "", true}; }, nullptr, ExitDefinitions,
       {"Record 0: File VLM-STR.DAT not found*", CheckLine}},
      {"VLM-STR.DAT a directory", [&] { return Files{plain, false, "", true}; },
       [](const Scratch& d) { fs::create_directory(d / "VLM-STR.DAT"); }, ExitDefinitions,
       {"Record 0: File VLM-STR.DAT not found*", "Is a directory", CheckLine}},
      {"a named pipe in its place is refused unread", [&] { return Files{plain, false, "", true}; },
       [](const Scratch& d) { ::mkfifo((d / "VLM-STR.DAT").c_str(), 0644); }, ExitDefinitions,
       {"Record 0: File VLM-STR.DAT is not a regular file*", CheckLine}},
      {"a link to an endless device is refused unread", [&] { return Files{plain, false, "", true}; },
       [](const Scratch& d) { fs::create_symlink("/dev/zero", d / "VLM-STR.DAT"); }, ExitDefinitions,
       {"Record 0: File VLM-STR.DAT is not a regular file*", CheckLine}},
      {"a file over 16 MiB is refused unread",
       [&] { return Files{plain, false, sample + std::string(16 * 1024 * 1024, 'x')}; }, nullptr, ExitDefinitions,
       {"Record 0: File VLM-STR.DAT is larger than 16 MiB*", CheckLine}},
      {"a NUL byte inside a name",
       [&] { return Files{plain, false, SampleWithLine(0, std::string("Press\0Enter", 11))}; }, nullptr, 0,
       {"xR/QB!"}, true,
       [](PtyProgram& p) { EXPECT_NE(p.View.RowText(2).find(" 1.  Press Enter"), std::string::npos) << p.View.Dump(); }},
      {"a NUL byte inside a type line",
       [&] { return Files{plain, false, SampleWithLine(2, std::string("lstr\0 more", 10))}; }, nullptr, ExitDefinitions,
       {"Record 1: Invalid type: lstr", CheckLine}},
      {"a 10 MB name line",
       [&] { return Files{plain, false, SampleWithLine(0, "Huge name " + std::string(10'000'000, 'x'))}; }, nullptr,
       0, {"xR/QB!"}, true,
       [](PtyProgram& p) {
         EXPECT_NE(p.View.RowText(2).find(" 1.  Huge name xxxxxxxxxxxx  Prompt 0 here"), std::string::npos)
             << p.View.Dump();
         EXPECT_NE(p.View.RowText(3).find(" 2.  File to view"), std::string::npos) << p.View.Dump();
       }},
      {"1,000,000 items", [&] { return Files{plain, false, millions()}; }, nullptr, ExitDefinitions,
       {"Error in number of items of VLM-STR.DAT", "Actual  : 1000000", "Expected:   80", CheckLine}},
      {"no CR after the last line", [&] { return Files{plain, false, sample.substr(0, sample.size() - 2)}; }, nullptr,
       0, {"xR/QB!"}, true},
      {"line feeds alone: one long first line", [&] { return Files{plain, false, lfOnly}; }, nullptr, ExitDefinitions,
       {"Record 1: Invalid type: ", CheckLine}},
      {"binary noise", [&] { return Files{plain, false, RandomBytes(64 * 1024, 11)}; }, nullptr, ExitDefinitions,
       {"Record 1: Invalid type: ", CheckLine}},
  };
  for (const Case& k : cases) RunCase(k);
}

// Bell and line feed in the texts of VLM-STR.DAT show in their cells instead of ringing
// or moving the cursor: the page, the help line and a refusal keep their rows.
TEST(HardeningFiles, ControlBytesInDefinitionsKeepTheirCells) {
  const std::string plain = PlainStrings();
  const Case cases[] = {
      {"in a name", [&] { return Files{plain, false, SampleWithLine(0, "Bell\a LF\n BS\b name")}; }, nullptr, 0,
       {"xR/QB!"}, true,
       [](PtyProgram& p) {
         EXPECT_EQ(ItemNumberOn(p.View, 2), 1) << p.View.Dump();
         EXPECT_EQ(ItemNumberOn(p.View, 3), 2) << p.View.Dump();
         const std::string row = p.View.RowText(2);
         EXPECT_NE(row.find(" name"), std::string::npos) << p.View.Dump();
         EXPECT_NE(row.find("Prompt 0 here"), std::string::npos) << p.View.Dump();
       }},
      {"in a help line", [&] { return Files{plain, false, SampleWithLine(1, "Help\a with\n control bytes")}; },
       nullptr, 0, {"xR/QB!"}, true,
       [](PtyProgram& p) {
         const std::string row = p.View.RowText(21);
         const size_t help = row.find("Help");
         EXPECT_NE(help, std::string::npos) << p.View.Dump();
         EXPECT_NE(row.find(" control bytes", help), std::string::npos) << p.View.Dump();
       }},
      {"in a refused type line", [&] { return Files{plain, false, SampleWithLine(2, "Bad\a type\n line")}; },
       nullptr, ExitDefinitions, {"Record 1: Invalid type: Bad", CheckLine}, false, nullptr, false,
       [](const VtView& v) {
         bool oneRow = false;
         for (int r = 0; r < v.Rows; ++r) {
           const std::string row = v.RowText(r);
           const size_t at = row.find("Record 1: Invalid type: Bad");
           oneRow = oneRow || (at != std::string::npos && row.find(" type", at + 27) != std::string::npos &&
                               row.find(" line", at + 27) != std::string::npos);
         }
         EXPECT_TRUE(oneRow) << v.Dump();
       }},
  };
  for (const Case& k : cases) RunCase(k);
}

}  // namespace

#endif
