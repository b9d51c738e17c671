// Running out of memory in a command: the documented exit code and one line on standard
// error, never an uncaught exception, and no file half written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "base/halt.h"
#include "tests/pty/run.h"
#include "tests/support/board.h"

namespace {

constexpr const char* Message = "vlmstr: not enough memory; stopped\n";

// A board with the shipped definitions, a STRINGS.DAT and an import file.
struct Board : BoardDir {
  std::string Strings = StringsBytes({{0, "|07Board's own"}});
  Board() : BoardDir({.Definitions = SampleDefinitions()}) {
    SetStrings(Strings);
    WriteFile(*this / "p.txt", " 1 Press Enter to go on \"|07Imported\"\n");
  }
};

// The program with a heap of budget bytes beyond what its static objects took.
RunResult RunWithHeap(const Board& board, const std::vector<std::string>& args, size_t budget) {
  std::vector<std::string> all{"-C", board.Path};
  all.insert(all.end(), args.begin(), args.end());
  // Temporary files of the command's own (render --screen's) go into the board's tmp.
  return RunProgram(VLMSTR_HEAP_BUDGET_PATH, all,
                    {.Env = {"VLM_HEAP_BUDGET=" + std::to_string(budget), "TMPDIR=" + board / "tmp"}});
}

// Each command with a heap that grows from nothing until the command does its work: at
// every size where memory runs out, the heap code and its line, STRINGS.DAT as it was or
// as saved whole, and no file left half written; at the first size that suffices, the
// same result as with no limit.
TEST(OutOfMemory, EveryCommandAtEverySizeOfHeapEndsCleanly) {
  const std::string imported = StringsBytes({{0, "|07Imported"}});
  const std::vector<std::vector<std::string>> commands = {
      {"check"}, {"export"}, {"export", "out.txt"}, {"diff"}, {"show", "1-3"},
      {"import", "--dry-run", "p.txt"}, {"import", "p.txt"}, {"--help"}, {"nosuch"}, {"get", "1"}, {"set", "1", "|07Set"},
      {"--line"}, {"render", "1-3", "-o", "out"}, {"render", "--screen", "-o", "out"},
      {"render", "--html", "-o", "page.html"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    Board reference;
    const RunResult full = [&] {
      std::vector<std::string> all{"-C", reference.Path};
      all.insert(all.end(), args.begin(), args.end());
      return RunProgram(VLMSTR_PATH, all);
    }();
    const std::string exported = ReadFile(reference / "out.txt");
    bool done = false;
    int runs = 0;
    for (size_t budget = 0; !done && budget < (16u << 20); budget = budget + budget / 16 + 256, ++runs) {
      SCOPED_TRACE("heap of " + std::to_string(budget) + " bytes");
      Board board;
      ASSERT_EQ(::mkdir((board / "tmp").c_str(), 0700), 0);
      std::set<std::string> names = ListDir(board.Path);
      const RunResult r = RunWithHeap(board, args, budget);
      EXPECT_EQ(ListDir(board / "tmp"), std::set<std::string>{}) << "temporary files left";
      ASSERT_TRUE(WIFEXITED(r.Status)) << "status " << r.Status << ": " << r.Err;
      const std::string strings = ReadFile(board / "STRINGS.DAT");
      if (r.Code == HeapOverflowExit) {
        ASSERT_GE(r.Err.size(), std::string(Message).size());
        EXPECT_EQ(r.Err.substr(r.Err.size() - std::string(Message).size()), Message);
        EXPECT_TRUE(strings == board.Strings || (args[0] == "import" && strings == imported));
        const std::string out = ReadFile(board / "out.txt");
        EXPECT_TRUE(out.empty() || out == exported) << "a half-written export of " << out.size() << " bytes";
        // No temporary file stays; a save that went through keeps its backup.
        std::set<std::string> left = ListDir(board.Path);
        if (strings != board.Strings) names.insert("STRINGS.BAK");
        // The lock file of a command that took the board's lock stays, as it always does.
        if (left.count("STRINGS.LCK") && (args[0] == "import" || args[0] == "set" || args[0] == "--line"))
          names.insert("STRINGS.LCK");
        if (!out.empty()) names.insert("out.txt");
        // render's pictures and page: each one whole, or not there.
        if (args[0] == "render" && left.count("out")) {
          names.insert("out");
          for (const std::string& name : ListDir(board / "out"))
            EXPECT_EQ(ReadFile(board / "out/" + name), ReadFile(reference / "out/" + name)) << name;
        }
        if (args[0] == "render" && left.count("page.html")) {
          names.insert("page.html");
          EXPECT_EQ(ReadFile(board / "page.html").size(), ReadFile(reference / "page.html").size());
        }
        EXPECT_EQ(left, names);
        continue;
      }
      done = true;
      EXPECT_GT(runs, 0) << "the command needs no heap: this test proves nothing for it";
      EXPECT_EQ(r.Code, full.Code) << r.Err;
      EXPECT_EQ(r.Out, full.Out);
      EXPECT_EQ(r.Err, full.Err);
      EXPECT_EQ(strings, ReadFile(reference / "STRINGS.DAT"));
    }
    EXPECT_TRUE(done) << "never did its work";
  }
}

// A definitions file of 16 MiB of CR bytes under an 800 MB address-space limit: the
// commands end with one of their documented outcomes, and when memory runs out, with the
// heap code and its line, not killed by an uncaught exception.
TEST(OutOfMemory, HugeDefinitionsUnderAnAddressSpaceLimit) {
#if VLM_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  Board board;
  WriteFile(board / "VLM-STR.DAT", std::string(16 * 1024 * 1024, '\r'));
  for (const char* command : {"check", "export"}) {
    SCOPED_TRACE(command);
    const RunResult r = RunProgram(VLMSTR_PATH, {"-C", board.Path, command}, {.AddressSpace = 800L << 20});
    ASSERT_TRUE(WIFEXITED(r.Status)) << "status " << r.Status << ": " << r.Err.substr(0, 200);
    if (r.Code == HeapOverflowExit)
      EXPECT_EQ(r.Err, Message);
    else
      EXPECT_TRUE(r.Code == ExitOk || r.Code == ExitFound || r.Code == ExitDefinitions) << r.Code;
  }
}

}  // namespace
