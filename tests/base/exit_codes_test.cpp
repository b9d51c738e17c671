// The exit codes are a published table: the README and the manual page show it, and
// scripts test $? against it. Both documents are read here and held to the enum in
// base/exit_codes.h, read from the header itself, so that no copy of the table can drift.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Source(const std::string& path) {
  std::ifstream in(std::string(VLM_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Enumerator {
  int Value;
  bool TestsOnly;  // its comment starts "tests only": no user meets it
};

// The enumerators of ExitCode as the header writes them, one "Name = N," a line; a line of
// the body that is neither that nor a comment fails the test, so that none is skipped.
std::map<std::string, Enumerator> EnumFromHeader() {
  std::map<std::string, Enumerator> codes;
  const std::regex entry(R"(^\s*(\w+)\s*=\s*(\d+)\s*,\s*(//\s*(.*))?$)");
  const std::regex other(R"(^\s*(//.*)?$)");
  bool inside = false;
  for (const std::string& line : LinesOf(Source("base/exit_codes.h"))) {
    if (!inside) {
      inside = line.rfind("enum ExitCode", 0) == 0;
      continue;
    }
    if (line.rfind("};", 0) == 0) break;
    std::smatch m;
    if (std::regex_match(line, m, entry))
      codes[m[1]] = {std::stoi(m[2]), m[4].str().rfind("tests only", 0) == 0};
    else
      EXPECT_TRUE(std::regex_match(line, other)) << "not read as an exit code: " << line;
  }
  return codes;
}

TEST(ExitCodes, TheHeaderIsRead) {
  const auto codes = EnumFromHeader();
  // The enum's first and last values, as a check on the reading.
  ASSERT_TRUE(codes.count("ExitOk"));
  EXPECT_EQ(codes.at("ExitOk").Value, 0);
  EXPECT_GT(codes.size(), 10u);
}

// The README's table: a row "| N | `Name` | when |" for every code, and no other row.
TEST(ExitCodes, TheReadmeTableIsTheEnum) {
  std::map<std::string, int> enumCodes;
  for (const auto& [name, e] : EnumFromHeader()) enumCodes[name] = e.Value;
  std::map<std::string, int> readme;
  const std::regex row(R"(^\|\s*(\d+)\s*\|\s*`(\w+)`\s*\|.*\|\s*$)");
  bool inside = false;
  for (const std::string& line : LinesOf(Source("README.md"))) {
    if (line.rfind("## ", 0) == 0) inside = line == "## Exit codes";
    std::smatch m;
    if (inside && std::regex_match(line, m, row)) {
      EXPECT_FALSE(readme.count(m[2])) << "listed twice: " << line;
      readme[m[2]] = std::stoi(m[1]);
    }
  }
  EXPECT_EQ(readme, enumCodes);
}

// The manual page's EXIT STATUS: a ".TP" then ".B N" for every number a user may meet
// (the tests-only codes left out), and no other number.
TEST(ExitCodes, TheManualPageListsEveryNumber) {
  std::set<int> enumNumbers;
  for (const auto& [name, e] : EnumFromHeader())
    if (!e.TestsOnly) enumNumbers.insert(e.Value);
  std::multiset<int> page;
  const std::regex number(R"(^\.B (\d+)\s*$)");
  bool inside = false;
  std::string before;
  for (const std::string& line : LinesOf(Source("cli/vlmstr.1"))) {
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH EXIT STATUS";
    std::smatch m;
    if (inside && before == ".TP" && std::regex_match(line, m, number)) page.insert(std::stoi(m[1]));
    before = line;
  }
  EXPECT_EQ(std::set<int>(page.begin(), page.end()), enumNumbers);
  EXPECT_EQ(page.size(), enumNumbers.size()) << "a number listed twice";
}

}  // namespace
