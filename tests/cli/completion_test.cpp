// --help and the bash completion against the parser's table: every option the program
// takes is in both, each in its command's place, and what they show is taken; and the
// completion, run in bash as a shell runs it, offers the commands, options, files,
// directories and item numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "cli/commands.h"
#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

const std::string Script = std::string(VLM_BUILD_DIR) + "/packaging/vlmstr.bash";

// The words of a command line as bash hands them to a completion, the cursor at the end:
// parted at blanks, and "=" a word of its own (bash's word breaks).
std::vector<std::string> CompletionWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '=') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == '=') words.emplace_back("=");
    } else {
      word += c;
    }
  }
  if (!word.empty() || line.back() == ' ') words.push_back(word);
  return words;
}

// What the completion offers for line in dir, one reply a line, sorted.
std::string Complete(const std::string& line, const std::string& dir = "/") {
  const std::vector<std::string> words = CompletionWords(line);
  std::vector<std::string> args{
      "bash", "--norc", "--noprofile", "-c",
      "source \"$0\" || exit 100\n"
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
      // The function that complete names for vlmstr.
      "read -ra compspec <<< \"$(complete -p vlmstr)\" || exit 101\n"
      "\"${compspec[2]}\" vlmstr \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "if ((${#COMPREPLY[@]})); then printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort; fi",
      Script};
  args.insert(args.end(), words.begin(), words.end());
  const RunResult r = RunProgram("/usr/bin/env", args, {.Cwd = dir});
  EXPECT_EQ(r.Code, 0) << line << "\n" << r.Err;
  EXPECT_EQ(r.Err, "") << line;
  return r.Out;
}

std::vector<std::string> CompleteList(const std::string& line) { return Lines(Complete(line)); }

bool Has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The option as typed to the program with a value it takes: "--color=auto", "--from=x".
std::string Typed(const std::string& name, const CommandOption& o) {
  if (o.Kind == ArgKind::Choice) return name + "=" + std::string(o.Choices).substr(0, std::string(o.Choices).find(' '));
  if (o.HasArg != required_argument) return name;
  return name + "=" + (o.Kind == ArgKind::Directory ? "/" : "x");
}

// The lines of --help that belong to a command: its own line and the indented ones below.
std::string HelpBlock(const std::string& help, const std::string& command) {
  const size_t start = help.find("\n  " + command + " ");
  const size_t own = help.find("\n  " + command + "\n");
  size_t at = std::min(start, own);
  if (at == std::string::npos) return "";
  std::string block;
  for (size_t end = help.find('\n', at + 1); end != std::string::npos; end = help.find('\n', at + 1)) {
    block += help.substr(at + 1, end - at);
    at = end;
    if (help.compare(at + 1, 4, "    ") != 0) break;
  }
  return block;
}

TEST(HelpAndCompletion, EveryOptionOfTheParserIsInBothAndTaken) {
  ASSERT_TRUE(std::filesystem::is_regular_file(Script)) << Script;
  const RunResult help = RunProgram(VLMSTR_PATH, {"--help"});
  ASSERT_EQ(help.Code, ExitOk);
  ASSERT_FALSE(Commands.empty());

  for (const CommandOption& o : ProgramOptions) {
    SCOPED_TRACE(o.Long);
    const std::string name = std::string("--") + o.Long;
    EXPECT_NE(help.Out.find("  " + std::string(o.Short ? std::string("-") + o.Short + ", " : "    ") + name),
              std::string::npos);
    const std::vector<std::string> offered = CompleteList("vlmstr -");
    EXPECT_TRUE(Has(offered, name) || Has(offered, name + "=")) << Complete("vlmstr -");
    if (o.Short) {
      EXPECT_TRUE(Has(offered, std::string("-") + o.Short));
    }
    EXPECT_EQ(RunProgram(VLMSTR_PATH, {Typed(name, o), "--help"}).Code, ExitOk);
  }

  for (const CommandSpec* command : Commands) {
    SCOPED_TRACE(command->Name);
    const std::string block = HelpBlock(help.Out, command->Name);
    EXPECT_NE(block, "") << help.Out;
    EXPECT_TRUE(Has(CompleteList("vlmstr "), command->Name));
    const std::vector<std::string> offered = CompleteList(std::string("vlmstr ") + command->Name + " -");
    std::vector<CommandOption> options(command->Options.begin(), command->Options.end());
    options.push_back(CommandHelpOption);
    for (size_t i = 0; i < options.size(); ++i) {
      const CommandOption& o = options[i];
      const std::string name = std::string("--") + o.Long;
      SCOPED_TRACE(name);
      // A line of its own in --help, or a second name on the line of the entry before.
      if (i + 1 < options.size()) {
        EXPECT_NE(block.find(name), std::string::npos) << block;
        EXPECT_TRUE(o.Help || (i > 0 && options[i - 1].Id == o.Id)) << "no help line";
      } else {
        EXPECT_NE(help.Out.find("Each command also takes -h, --help."), std::string::npos);
      }
      EXPECT_TRUE(Has(offered, name) || Has(offered, name + "="))
          << Complete(std::string("vlmstr ") + command->Name + " -");
      const std::string typed = Typed(name, o);
      const RunResult r = RunProgram(VLMSTR_PATH, {command->Name, typed, "--help"});
      EXPECT_EQ(r.Code, ExitOk) << typed << ": " << r.Err;
    }
    // And nothing offered that the table does not hold.
    for (const std::string& reply : offered) {
      const std::string bare = reply.back() == '=' ? reply.substr(0, reply.size() - 1) : reply;
      const bool known = std::any_of(options.begin(), options.end(), [&](const CommandOption& o) {
        return bare == std::string("--") + o.Long || (o.Short && bare == std::string("-") + o.Short);
      });
      EXPECT_TRUE(known) << reply;
    }
  }
}

// What --help shows is what the program takes, fits 80 columns, and lists every command.
TEST(HelpAndCompletion, HelpShowsOnlyWhatIsTaken) {
  ScratchDir dir;
  // The help's own name for a directory, so that --directory=DIR can be tried as shown.
  std::filesystem::create_directory(dir / "DIR");
  const RunResult help = RunProgram(VLMSTR_PATH, {"--help"}, {.Cwd = dir.Path});
  ASSERT_EQ(help.Code, ExitOk);
  std::string command;  // the command whose block the line is in, empty for the program's
  for (const std::string& line : Lines(help.Out)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("Options:", 0) == 0) command.clear();
    static const std::regex CommandLine("^  ([a-z]+)( |$).*");
    std::smatch m;
    if (std::regex_match(line, m, CommandLine)) command = m[1];
    static const std::regex Option("(^|[ ,])(--[a-z-]+)(\\[?=([A-Z]+))?");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), Option); it != std::sregex_iterator(); ++it) {
      std::string typed = (*it)[2];
      if ((*it)[3].matched && std::string((*it)[3]).front() == '=') typed += "=" + std::string((*it)[4]);
      if (typed == "--help" || typed == "--version") continue;
      std::vector<std::string> args;
      if (!command.empty()) args.push_back(command);
      args.insert(args.end(), {typed, "--help"});
      const RunResult r = RunProgram(VLMSTR_PATH, args, {.Cwd = dir.Path});
      EXPECT_EQ(r.Code, ExitOk) << command << " " << typed << ": " << r.Err;
    }
  }
  for (const char* name : {"export", "import", "diff", "check", "show"})
    EXPECT_NE(HelpBlock(help.Out, name), "") << name;
}

TEST(HelpAndCompletion, CompletionOffersWhatFitsTheWord) {
  ScratchDir board;
  std::filesystem::create_directory(board / "sub");
  std::filesystem::create_directory(board / "sub/deeper");
  WriteFile(board / "prompts.txt", "");
  WriteFile(board / "my prompts.txt", "");
  WriteFile(board / "sub/STRINGS.OLD", "");
  using Case = TableCase<std::string, std::string>;
  const Case cases[] = {
      {"CommandsFirst", "vlmstr ", "check\ndiff\nexport\nget\nhelp\nimport\nmerge\nrender\nresolve\nset\nshow\n"},
      {"CommandByItsStart", "vlmstr ex", "export\n"},
      {"ProgramOptions", "vlmstr -", "--directory=\n--help\n--line\n--reference=\n--version\n-C\n-h\n"},
      {"CommandAfterDirectory", "vlmstr -C sub s", "set\nshow\n"},
      {"DirectoryOnlyAfterC", "vlmstr -C ", "sub\n"},
      {"DirectoryOnlyAfterTheLongForm", "vlmstr --directory=s", "sub\n"},
      {"DirectoryTakenFromTheOneBefore", "vlmstr -C sub -C ", "deeper\n"},
      {"FilesWhereAFileGoes", "vlmstr import ", "my prompts.txt\nprompts.txt\nsub\n"},
      {"FilesOfTheBoardDirectory", "vlmstr -C sub diff ", "STRINGS.OLD\ndeeper\n"},
      {"FilesOfTheAttachedDirectory", "vlmstr -Csub export ", "STRINGS.OLD\ndeeper\n"},
      {"FilesOfTheLongDirectory", "vlmstr --directory=sub export ", "STRINGS.OLD\ndeeper\n"},
      {"FileAfterFromAsTheNextWord", "vlmstr export --from p", "prompts.txt\n"},
      {"FileAfterFromWithEquals", "vlmstr export --from=m", "my prompts.txt\n"},
      {"CommandOption", "vlmstr check --s", "--strict\n"},
      {"HelpOfACommand", "vlmstr check --h", "--help\n"},
      {"OptionByItsStart", "vlmstr import --d", "--dry-run\n"},
      {"OptionsAfterArguments", "vlmstr export prompts.txt --fr", "--from=\n"},
      {"OptionNamesWithAValue", "vlmstr show --c", "--color=\n--colour=\n"},
      {"ChoicesOfColor", "vlmstr show --color=", "always\nauto\nnever\n"},
      {"ChoicesByTheirStart", "vlmstr show --colour=a", "always\nauto\n"},
      {"ItemsByTheirStart", "vlmstr show 7", "7\n70\n71\n72\n73\n74\n75\n76\n77\n78\n79\n"},
      {"NoItemAbove80", "vlmstr show 8", "8\n80\n"},
      {"ItemAfterAnotherItem", "vlmstr show 12 6", "6\n60\n61\n62\n63\n64\n65\n66\n67\n68\n69\n"},
      {"RangeEnds", "vlmstr show 78-", "78-78\n78-79\n78-80\n"},
      {"RangeEndsByTheirStart", "vlmstr show 9-2",
       "9-20\n9-21\n9-22\n9-23\n9-24\n9-25\n9-26\n9-27\n9-28\n9-29\n"},
      {"NothingForCheck", "vlmstr check ", ""},
      {"NothingForAnUnknownCommand", "vlmstr frob ", ""},
      {"NothingForAnUnknownOption", "vlmstr show --bogus=", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    EXPECT_EQ(Complete(c.Input, board.Path), c.Want);
  }
}

// A word with its value where "=" parts no words (COMP_WORDBREAKS changed): the reply is the whole word.
TEST(HelpAndCompletion, WholeWordWhereEqualsPartsNoWords) {
  const RunResult r = RunProgram("/usr/bin/env", {"bash", "--norc", "--noprofile", "-c",
                                                  "source \"$0\"; COMP_WORDBREAKS=' '; COMP_CWORD=2; "
                                                  "COMP_WORDS=(vlmstr show --color=n); "
                                                  "_vlmstr; printf '%s\\n' \"${COMPREPLY[@]}\"",
                                                  Script});
  EXPECT_EQ(r.Out, "--color=never\n") << r.Err;
}

}  // namespace
