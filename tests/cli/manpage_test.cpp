// The manual page: groff reads it without a warning under the C locale on every device
// man uses, it names every option the program takes, and its examples work as shown.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "tests/cli/board_support.h"

namespace {

const std::string Page = std::string(VLM_SAMPLES_DIR) + "/../cli/vlmstr.1";

TEST(ManualPage, GroffWarnsOfNothingUnderTheCLocale) {
  if (RunProgram("/usr/bin/env", {"groff", "--version"}).Code != 0)
    GTEST_SKIP() << "no groff (scripts/deps installs it)";
  // The default device, and those man picks for an ASCII, a Latin-1 and a UTF-8 terminal.
  for (const std::string device : {"", "-Tascii", "-Tlatin1", "-Tutf8"}) {
    std::vector<std::string> args{"groff", "-man", "-ww", "-z"};
    if (!device.empty()) args.push_back(device);
    args.push_back(Page);
    const RunResult r = RunProgram("/usr/bin/env", args, {.Env = {"LC_ALL=C", "LANG=C"}});
    SCOPED_TRACE(device.empty() ? "the default device" : device);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Err, "");
  }
}

// In roff a "-" is written "\-"; the option as the page has it.
std::string Roff(const std::string& text) {
  std::string roff;
  for (char c : text) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

TEST(ManualPage, NamesEveryOptionOfTheProgram) {
  const std::string page = ReadFile(Page);
  ASSERT_NE(page, "");
  std::vector<const CommandOption*> options;
  for (const CommandOption& o : ProgramOptions) options.push_back(&o);
  for (const CommandSpec* command : Commands) {
    EXPECT_NE(page.find(".B " + std::string(command->Name)), std::string::npos) << command->Name;
    for (const CommandOption& o : command->Options) options.push_back(&o);
  }
  for (const CommandOption* o : options)
    EXPECT_NE(page.find(Roff(std::string("--") + o->Long)), std::string::npos) << o->Long;
}

// A pager shows colours only when show writes them: show writes none into a pipe unless told.
TEST(ManualPage, ShowIntoAPagerAsksForColour) {
  int examples = 0;
  for (const std::string& line : Lines(ReadFile(Page)))
    if (line.find("show") != std::string::npos && line.find("| less") != std::string::npos) {
      ++examples;
      EXPECT_NE(line.find("\\-\\-color=always"), std::string::npos) << line;
    }
  EXPECT_GT(examples, 0);
}

}  // namespace

// The synopsis and the commands' headings as man shows them: a blank between options,
// and between an option and its value, whatever roff macros the page is written with.
TEST(ManualPage, OptionsStandApartAsShown) {
  if (RunProgram("/usr/bin/env", {"groff", "--version"}).Code != 0)
    GTEST_SKIP() << "no groff (scripts/deps installs it)";
  const RunResult r = RunProgram("/usr/bin/env", {"groff", "-man", "-Tascii", "-P-cbou", Page},
                                 {.Env = {"LC_ALL=C", "LANG=C", "MANWIDTH=200"}});
  ASSERT_EQ(r.Code, 0);
  std::istringstream lines(r.Out);
  std::string line;
  int headings = 0;
  while (std::getline(lines, line)) {
    // A synopsis line or a command's heading: indented by seven, starting with a word.
    if (line.rfind("       ", 0) != 0 || line.size() < 8 || line[7] == ' ') continue;
    if (line.find('[') == std::string::npos) continue;
    ++headings;
    EXPECT_EQ(line.find("]["), std::string::npos) << line;
    EXPECT_EQ(line.find("[-o" + std::string("O")), std::string::npos) << line;
  }
  EXPECT_GT(headings, 10);
}

// The package's changelog tells of every command the program has.
TEST(Changelog, NamesEveryCommand) {
  const std::string log = ReadFile(std::string(VLM_SAMPLES_DIR) + "/../packaging/changelog");
  ASSERT_NE(log, "");
  for (const CommandSpec* command : Commands) {
    const std::string name = command->Name;
    bool named = false;
    for (size_t at = log.find(name); at != std::string::npos && !named; at = log.find(name, at + 1)) {
      const auto apart = [](char c) { return !(c >= 'a' && c <= 'z') && c != '-'; };
      named = (at == 0 || apart(log[at - 1])) && (at + name.size() >= log.size() || apart(log[at + name.size()]));
    }
    EXPECT_TRUE(named) << name;
  }
}
