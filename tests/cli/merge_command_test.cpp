// merge as a shell and as git run it: the result and the conflict report, each error
// before anything is written, and a real git merge of two branches through the driver;
// and the PO commands through gettext's tools.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

// The common ancestor of the merges. Slots count from 0 and items from 1, so slot 0 is item 1 in
// the reports. Both texts differ from the defaults, so a result taken from the default strings by
// mistake would show.
const std::string Base = WithSlot(WithSlot(DefaultStrings(), 0, "base 1"), 1, "base 2");

// Each case writes three files, merges them, and checks the exit code, the report and the bytes.
// Ours and theirs change different slots, so the expected merge is simply both changes put on the
// base.
TEST(MergeCommand, ResultsConflictsAndExitCodes) {
  struct In {
    std::string Base, Ours, Theirs;
    std::vector<std::string> Extra;  // after the three names
  };
  struct Want {
    int Code;
    // The record alone; the sides that a conflict adds after it are checked by size.
    std::string Result;  // the bytes of the result
    std::string Out;
  };
  const std::string ours = WithSlot(Base, 0, "ours 1");
  const std::string theirs = WithSlot(Base, 1, "theirs 2");
  const std::string both = WithSlot(ours, 1, "theirs 2");
  const std::string conflict =
      "base:    1 Press Enter to go on                \"base 1\"\n"
      "ours:    1 Press Enter to go on                \"ours 1\"\n"
      "theirs:  1 Press Enter to go on                \"theirs 1\"\n";
  // An empty base stands for a file that both sides added. Prompts alike on both sides are taken;
  // where they differ nothing tells which side changed, so item 5 conflicts and ours stays. A
  // change made by one side, or the same change made by both, is no conflict.
  const TableCase<In, Want> cases[] = {
      {"different prompts", {Base, ours, theirs, {}}, {ExitOk, both, ""}},
      {"one side only", {Base, Base, theirs, {}}, {ExitOk, theirs, ""}},
      {"changed alike", {Base, ours, ours, {}}, {ExitOk, ours, ""}},
      {"a conflict, ours kept", {Base, ours, WithSlot(theirs, 0, "theirs 1"), {}}, {ExitFound, both, conflict}},
      {"to -o", {Base, ours, theirs, {"-o", "out"}}, {ExitOk, both, ""}},
      {"to --output", {Base, ours, theirs, {"--output=out"}}, {ExitOk, both, ""}},
      {"an empty base: alike taken, others conflict",
       {"", ours, WithSlot(ours, 4, "five"), {}},
       {ExitFound, ours,
        "base:    5 K ratio out of balance              (none: both sides added the file)\n"
        "ours:    5 K ratio out of balance              \"|09Your Upload/Download K Ratio is out of wack* Upload First*\"\n"
        "theirs:  5 K ratio out of balance              \"five\"\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    WriteFile(board / "base", c.Input.Base);
    WriteFile(board / "ours", c.Input.Ours);
    WriteFile(board / "theirs", c.Input.Theirs);
    std::vector<std::string> args = {"merge", "base", "ours", "theirs"};
    args.insert(args.end(), c.Input.Extra.begin(), c.Input.Extra.end());
    const RunResult r = board.Run(args);
    EXPECT_EQ(r.Code, c.Want.Code) << r.Err;
    EXPECT_EQ(r.Out, c.Want.Out);
    // The extra arguments in the table all name an output file, so having some means the result is
    // in out rather than in ours.
    const bool toOut = !c.Input.Extra.empty();
    // On a conflict the record is followed by its three sides, for a look during the conflict.
    const std::string result = ReadFile(board / (toOut ? "out" : "ours"));
    // 6486 bytes are the record: 6 at the front and 80 slots of 81, a length byte and 80 of text.
    // Cutting there lets one comparison serve both clean and conflicting merges.
    EXPECT_EQ(result.substr(0, 6486), c.Want.Result);
    EXPECT_EQ(result.size() > 6486, c.Want.Code == ExitFound) << result.size();
    if (toOut) {
      // With an output file named, ours is only read and must keep its bytes.
      EXPECT_EQ(ReadFile(board / "ours"), c.Input.Ours);
    }
    // None of the names given is the board's own STRINGS.DAT, so that file must still hold the
    // defaults.
    EXPECT_EQ(board.Strings(), DefaultStrings());
  }
}

// git runs its driver at the top of the work tree, where a board kept in a folder of the
// repository has no VLM-STR.DAT: the merge goes on, its report naming items by number.
TEST(MergeCommand, MergesWithoutTheDefinitionsNamingItemsByNumber) {
  Board board;
  std::filesystem::remove(board / "VLM-STR.DAT");
  WriteFile(board / "base", Base);
  // Slot 0 conflicts while slots 3 and 5 are changed by one side each, so the run shows that a
  // conflict does not keep the other changes from being merged.
  WriteFile(board / "ours", WithSlot(WithSlot(Base, 0, "ours 1"), 3, "ours 4"));
  WriteFile(board / "theirs", WithSlot(WithSlot(Base, 0, "theirs 1"), 5, "theirs 6"));
  const RunResult r = board.Run({"merge", "base", "ours", "theirs"});
  EXPECT_EQ(r.Code, ExitFound) << r.Err;
  EXPECT_EQ(r.Out,
            "base:    1                                     \"base 1\"\n"
            "ours:    1                                     \"ours 1\"\n"
            "theirs:  1                                     \"theirs 1\"\n");
  // at() throws when standard error is empty, where [] would read past the end.
  EXPECT_EQ(Lines(r.Err).at(0), "vlmstr: merge: 1 conflict in ours, which keeps our side's prompt for it");
  EXPECT_EQ(ReadFile(board / "ours").substr(0, 6486), WithSlot(WithSlot(WithSlot(Base, 0, "ours 1"), 3, "ours 4"), 5, "theirs 6"));
}

// On a conflict the file written holds the sides after its record: export shows them
// between markers (without a base section when there is none), and the file, committed
// as it was, still merges as its record.
TEST(MergeCommand, TheSidesLeftOnAConflictShowInExportAndTheFileStillMerges) {
  // Makes the same conflict twice, with and without a base, then uses the first result as an
  // input, as happens when someone commits a file without settling it.
  Board board;
  WriteFile(board / "base", Base);
  WriteFile(board / "none", "");
  WriteFile(board / "ours", WithSlot(Base, 0, "ours 1"));
  WriteFile(board / "theirs", WithSlot(Base, 0, "theirs 1"));
  ASSERT_EQ(board.Run({"merge", "base", "ours", "theirs", "-o", "with"}).Code, ExitFound);
  ASSERT_EQ(board.Run({"merge", "none", "ours", "theirs", "-o", "without"}).Code, ExitFound);
  // These two pieces meet directly when there is no base; with one, the base section goes between
  // them. The second piece ends with item 2, which shows that the ordinary listing goes on after
  // the last marker.
  const std::string marked = "<<<<<<< ours\n 1 Press Enter to go on                \"ours 1\"\n";
  const std::string others = "=======\n 1 Press Enter to go on                \"theirs 1\"\n>>>>>>> theirs\n"
                             " 2 File to view                        \"base 2\"\n";
  const RunResult with = board.Run({"export", "--from", "with"});
  // Item 1 alone takes seven of these lines: four markers and three sides.
  EXPECT_EQ(Lines(with.Out).size(), 87u);
  EXPECT_NE(with.Out.find(marked + "||||||| base\n 1 Press Enter to go on                \"base 1\"\n" + others),
            std::string::npos)
      << with.Out;
  const RunResult without = board.Run({"export", "--from", "without"});
  EXPECT_NE(without.Out.find(marked + others), std::string::npos) << without.Out;

  WriteFile(board / "theirs2", WithSlot(WithSlot(Base, 0, "ours 1"), 2, "theirs 3"));
  // The file with its sides serves as base and as ours. Its record has "ours 1" in slot 0, as
  // theirs2 does, so only slot 2 differs and the merge is clean. The result must equal a bare
  // record, so the old sides are not carried along.
  const RunResult again = board.Run({"merge", "with", "with", "theirs2", "-o", "again"});
  EXPECT_EQ(again.Code, ExitOk) << again.Err;
  EXPECT_EQ(ReadFile(board / "again"), WithSlot(WithSlot(Base, 0, "ours 1"), 2, "theirs 3"));
}

TEST(MergeCommand, ErrorsBeforeAnythingIsWritten) {
  std::string v12 = Base;
  // Only the six bytes at the front change, which is enough to make it a file of another version;
  // the slots stay as in the base.
  v12.replace(0, 6, "\x81\x9A\x99\x99\x99\x19");
  struct Want {
    int Code;
    std::string Err;  // a part of standard error
  };
  // The inputs are base, ours and theirs in that order. An empty string here means that the file
  // is not created at all, unlike the empty base in the table of results, which is written with no
  // bytes.
  const TableCase<std::vector<std::string>, Want> cases[] = {
      {"another version", {Base, Base, v12}, {ExitVersion, "are not all of one version; nothing merged"}},
      {"a short file", {Base, Base.substr(0, 100), Base}, {ExitVersion, "ours: 100 bytes, not the 6486"}},
      {"a missing file", {Base, Base, ""}, {ExitFileError, "theirs: No such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    const char* names[] = {"base", "ours", "theirs"};
    for (int i = 0; i < 3; ++i)
      if (!c.Input[i].empty()) WriteFile(board / names[i], c.Input[i]);
    const RunResult r = board.Run({"merge", "base", "ours", "theirs"});
    EXPECT_EQ(r.Code, c.Want.Code);
    EXPECT_NE(r.Err.find(c.Want.Err), std::string::npos) << r.Err;
    // Ours is where a merge without -o writes, so its bytes show whether a refused merge has
    // touched it.
    EXPECT_EQ(ReadFile(board / "ours"), c.Input[1]);
  }
  Board board;
  // Exactly three names are taken; two and four are both refused as wrong usage, before it matters
  // that no such files exist.
  EXPECT_EQ(board.Run({"merge", "a", "b"}).Code, ExitUsage);
  EXPECT_EQ(board.Run({"merge", "a", "b", "c", "d"}).Code, ExitUsage);
}

// Merging into the board's own file must leave a backup of what it replaced, first with that file
// given as ours, then with it given only as the output.
TEST(MergeCommand, TheBoardsOwnFileIsSavedAsF10SavesIt) {
  Board board;
  board.SetStrings(Base);
  WriteFile(board / "base", Base);
  WriteFile(board / "theirs", WithSlot(Base, 1, "theirs 2"));
  const RunResult r = board.Run({"merge", "base", "STRINGS.DAT", "theirs"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(board.Strings(), WithSlot(Base, 1, "theirs 2"));
  EXPECT_EQ(ReadFile(board / "STRINGS.BAK"), Base);

  // Named by another path, it is still the board's file.
  std::filesystem::remove(board / "STRINGS.BAK");
  WriteFile(board / "ours", Base);
  WriteFile(board / "theirs", WithSlot(Base, 2, "theirs 3"));
  // The board's file is not an input here, so its "theirs 2" is absent from the result. The backup
  // must hold that replaced content and not ours, which is the plain base.
  const RunResult other = board.Run({"merge", "base", "ours", "theirs", "-o", board.Path + "/STRINGS.DAT"});
  ASSERT_EQ(other.Code, ExitOk) << other.Err;
  EXPECT_EQ(board.Strings(), WithSlot(Base, 2, "theirs 3"));
  EXPECT_EQ(ReadFile(board / "STRINGS.BAK"), WithSlot(Base, 1, "theirs 2"));
}

// Runs an installed tool in dir. The settings keep the user's and the system's git configuration
// out of the test and give git the identity it needs to commit; the gettext tools get them too.
RunResult Tool(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
  const std::string path = "/usr/bin/" + tool;
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << tool << " is missing: scripts/deps installs it";
    // ADD_FAILURE does not end the function, so something must be returned; -1 equals none of the
    // codes the callers expect.
    return {-1, 0, "", ""};
  }
  return RunProgram(path, args, {.Cwd = dir, .Env = {"GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1",
                                                     "GIT_AUTHOR_NAME=t", "GIT_AUTHOR_EMAIL=t@t",
                                                     "GIT_COMMITTER_NAME=t", "GIT_COMMITTER_EMAIL=t@t"}});
}

// Runs git in dir; its failure fails the test.
RunResult Git(const std::string& dir, const std::vector<std::string>& args, int code = 0) {
  // The check does not stop the test, so later steps run even after a failed git command. A merge
  // that should conflict passes 1 as the expected code.
  const RunResult r = Tool("git", args, dir);
  EXPECT_EQ(r.Code, code) << "git " << args[0] << ": " << r.Out << r.Err;
  return r;
}

TEST(MergeCommand, GitMergesTwoBranchesThroughTheDriver) {
  Board repo;
  repo.SetStrings(Base);
  const std::string& dir = repo.Path;
  // Naming the branch keeps the test independent of git's own default, since the later branches
  // start from main.
  Git(dir, {"init", "-q", "-b", "main"});
  WriteFile(repo / ".gitattributes", "STRINGS.DAT merge=vlmstr diff=vlmstr\n");
  // Git puts file names in place of %O, %A and %B: the ancestor, our version and theirs. It reads
  // the result back from the %A file, which is the one merge writes without -o, and takes a
  // non-zero exit as a conflict.
  Git(dir, {"config", "merge.vlmstr.driver", std::string(VLMSTR_PATH) + " merge %O %A %B"});
  Git(dir, {"add", "."});
  Git(dir, {"commit", "-qm", "base"});
  // Starts a new branch at from, commits one changed file there and stays on it. All three start
  // at main, so they have diverged and merging them cannot be a mere fast-forward.
  auto branch = [&](const std::string& name, const std::string& from, const std::string& bytes) {
    Git(dir, {"checkout", "-q", "-b", name, from});
    repo.SetStrings(bytes);
    Git(dir, {"commit", "-qam", name});
  };
  branch("a", "main", WithSlot(Base, 0, "a 1"));
  branch("b", "main", WithSlot(Base, 1, "b 2"));
  branch("c", "main", WithSlot(Base, 0, "c 1"));

  // Different prompts: a clean merge to the bytes of both changes.
  Git(dir, {"checkout", "-q", "a"});
  // --no-edit takes the prepared message, so git opens no editor that would wait for input.
  const RunResult clean = Git(dir, {"merge", "-q", "--no-edit", "b"});
  EXPECT_EQ(repo.Strings(), WithSlot(WithSlot(Base, 0, "a 1"), 1, "b 2")) << clean.Out << clean.Err;

  // The same prompt two ways: a conflict, our prompt kept, the report on git's output.
  const RunResult clash = Git(dir, {"merge", "--no-edit", "c"}, 1);
  // Branch a already has b's change merged in, but the ancestor it shares with c is still main,
  // hence "base 1" as the base side.
  EXPECT_NE(clash.Out.find("base:    1 Press Enter to go on                \"base 1\"\n"
                           "ours:    1 Press Enter to go on                \"a 1\"\n"
                           "theirs:  1 Press Enter to go on                \"c 1\"\n"),
            std::string::npos)
      << clash.Out;
  EXPECT_NE(clash.Out.find("CONFLICT (content): Merge conflict in STRINGS.DAT"), std::string::npos) << clash.Out;
  EXPECT_EQ(repo.Strings().substr(0, 6486), WithSlot(WithSlot(Base, 0, "a 1"), 1, "b 2"));
  // UU is git's mark for a path changed on both sides and still unmerged, so the driver's exit
  // code did reach git as a conflict.
  EXPECT_NE(Git(dir, {"status", "--porcelain"}).Out.find("UU STRINGS.DAT"), std::string::npos);
}

TEST(PoCommands, GettextToolsTakeTheExportsAndGiveTheSameBytesBack) {
  Board board;
  // A translated board: glyphs, a control byte, a quote and a backslash.
  std::string strings = WithSlot(DefaultStrings(), 0, "|07Dr\x81""cke \"|15ENTER|07\" \\ \x07|**");
  // 74 bytes, within the slot's 80: long enough for the tools to have something to wrap, with
  // three bytes above 0x7F at the end.
  strings = WithSlot(strings, 5, std::string(70, 'x') + " \xE1\xF9\xFF");
  board.SetStrings(strings);
  ASSERT_EQ(board.Run({"export", "--po", "--language=de", "de.po"}).Code, ExitOk);
  ASSERT_EQ(board.Run({"export", "--po", "--template", "t.pot"}).Code, ExitOk);
  for (const char* file : {"de.po", "t.pot"}) {
    // Compiles the file only to have it checked; the result is thrown away.
    const RunResult check = Tool("msgfmt", {"--check-format", "-o", "/dev/null", file}, board.Path);
    EXPECT_EQ(check.Code, 0) << file << check.Err;
  }
  // msgcat re-wraps the strings; import takes them back to the same bytes.
  for (const std::vector<std::string>& wrap : {std::vector<std::string>{}, {"-w", "20"}, {"--no-wrap"}}) {
    std::vector<std::string> args = wrap;
    args.insert(args.end(), {"-o", "cat.po", "de.po"});
    ASSERT_EQ(Tool("msgcat", args, board.Path).Code, 0);
    // Back to the defaults before the import, or the translated strings still on the board would
    // satisfy the comparison even if import did nothing.
    board.SetStrings(DefaultStrings());
    const RunResult r = board.Run({"import", "cat.po"});
    EXPECT_EQ(r.Code, ExitOk) << r.Err;
    EXPECT_EQ(board.Strings(), strings);
  }
}

}  // namespace
