// A PO file at the size a reference may have is read within 64 MB of address space,
// whatever its shape: one long string, many entries, a string of escapes.
#include <gtest/gtest.h>

#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

constexpr size_t Size = 4 * 1024 * 1024 - 256;  // under the reference's cap of 4 MiB

// text, then line(0), line(1) and so on until the file holds about Size bytes.
std::string Filled(std::string text, const std::function<std::string(size_t)>& line) {
  for (size_t k = 0; text.size() < Size; ++k) text += line(k);
  return text;
}

TEST(PoMemory, AReferenceAtItsCapIsReadWithinSixtyFourMegabytes) {
  const std::string header = "msgid \"\"\nmsgstr \"X-Vlmstr-Source: built-in defaults\\n\"\n\n";
  const TableCase<std::string, std::string> cases[] = {
      {"one string of 4 MB",
       Filled(header + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\"\n", [](size_t) { return "\"" + std::string(70, 'x') + "\"\n"; }),
       "ref:6:1: a prompt of "},
      {"a string of escapes",
       Filled(header + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\"\n", [](size_t) {
                std::string escapes;
                for (int n = 0; n < 35; ++n) escapes += "\\n";
                return "\"" + escapes + "\"\n";
              }),
       "ref:6:1: a prompt of "},
      {"a hundred thousand entries",
       Filled(header, [](size_t k) { return "msgctxt \"" + std::to_string(90 + k % 900) + "\"\nmsgid \"" + std::to_string(k) + std::string(20, 'a') + "\"\nmsgstr \"" + std::string(20, 'b') + "\"\n\n"; }),
       "ref:4:1: no item 90; the items are 1 to 80"},
  };
#if defined(__SANITIZE_ADDRESS__)
  const long limit = 0;  // the sanitizers' shadow memory alone is larger
#else
  const long limit = 64L << 20;
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board;
    WriteFile(board / "ref", c.Input);
    const RunResult r = RunProgram(VLMSTR_PATH, {"-C", board.Path, "check", "--like=ref"}, {.Cwd = "/", .AddressSpace = limit});
    EXPECT_EQ(r.Code, ExitFileError) << r.Err.substr(0, 2000);
    EXPECT_NE(r.Err.find(c.Want), std::string::npos) << r.Err.substr(0, 2000);
    EXPECT_NE(r.Err.find("vlmstr: ref: cannot be used as the reference"), std::string::npos) << r.Err.substr(0, 2000);
  }
}

}  // namespace
