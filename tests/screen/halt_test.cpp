// The exit codes are a published table (the README, the manual page, scripts that test
// $?): the tests elsewhere name them, so the numbers themselves are pinned here.
#include <gtest/gtest.h>

#include "base/halt.h"

namespace {

TEST(ExitCodes, AreTheNumbersThatArePublished) {
  struct Case {
    const char* Name;
    int Code, Published;
  } cases[] = {
      {"ExitOk", ExitOk, 0},
      {"ExitFound", ExitFound, 1},
      {"ExitLimit", ExitLimit, 1},
      {"ExitNoTerminal", ExitNoTerminal, 1},
      {"ExitUsage", ExitUsage, 2},
      {"BrokenRingExit", BrokenRingExit, 2},
      {"ExitDefinitions", ExitDefinitions, 3},
      {"ExitVersion", ExitVersion, 4},
      {"ExitNoStrings", ExitNoStrings, 5},
      {"ExitLocked", ExitLocked, 6},
      {"ExitUnsafeLink", ExitUnsafeLink, 7},
      {"ExitFileError", ExitFileError, 8},
      {"KeysExhaustedExit", KeysExhaustedExit, 99},
      {"ExitInterrupted", ExitInterrupted, 130},
      {"HeapOverflowExit", HeapOverflowExit, 203},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Code, c.Published) << c.Name;
}

}  // namespace
