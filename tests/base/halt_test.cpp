// The end of the process: the hook tests install comes first, then the finish the terminal
// layer installs, then the exit with the code.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "base/halt.h"

namespace {

bool Finished = false;

TEST(HaltDeathTest, RunsTheFinishThenExitsWithTheCode) {
  EXPECT_EXIT(
      {
        HaltHook = nullptr;
        HaltFinish = [] { std::fputs("terminal given back\n", stderr); };
        Halt(42);
      },
      ::testing::ExitedWithCode(42), "terminal given back");
}

TEST(Halt, AHookThatThrowsComesBeforeTheFinish) {
  HaltHook = [](int code) { throw std::runtime_error("halt " + std::to_string(code)); };
  HaltFinish = [] { Finished = true; };
  EXPECT_THROW(Halt(7), std::runtime_error);
  EXPECT_FALSE(Finished);
  HaltHook = nullptr;
  HaltFinish = nullptr;
}

}  // namespace
