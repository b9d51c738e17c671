// cmake --install into a scratch DESTDIR, then the installed program on the installed
// sample; and cpack -G DEB with the same files in the package.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/halt.h"
#include "tests/cli/board_support.h"

namespace {

TEST(Install, InstalledProgramRunsOnTheInstalledSample) {
  ScratchDir root;
  const RunResult install = RunProgram(CMAKE_COMMAND_PATH, {"--install", VLM_BUILD_DIR, "--prefix", "/usr"},
                                       {.Env = {"DESTDIR=" + root.Path}});
  ASSERT_EQ(install.Code, 0) << install.Out << install.Err;
  for (const char* file : {"usr/bin/vlmstr", "usr/share/man/man1/vlmstr.1", "usr/share/doc/vlmstr/VLM-STR.DAT",
                           "usr/share/doc/vlmstr/README.md"})
    EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  EXPECT_EQ(ReadFile(root / "usr/share/doc/vlmstr/VLM-STR.DAT"),
            ReadFile(std::string(VLM_SAMPLES_DIR) + "/VLM-STR.DAT"));

  const std::string installed = root / "usr/bin/vlmstr";
  RunResult r = RunProgram(installed, {"--version"});
  EXPECT_EQ(r.Code, ExitOk);
  EXPECT_EQ(r.Out, "vlmstr 1.0\n");
  r = RunProgram(installed, {"-C", root / "usr/share/doc/vlmstr", "check"});
  EXPECT_EQ(r.Code, ExitOk) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: warning: not found; the editor creates it with the default prompts\n"
                   "0 errors, 1 warning\n");
}

TEST(Install, DebianPackageHoldsTheSameFiles) {
  const std::string cpack = std::filesystem::path(CMAKE_COMMAND_PATH).parent_path() / "cpack";
  if (!std::filesystem::exists(cpack)) GTEST_SKIP() << "no cpack beside cmake";
  ScratchDir out;
  const RunResult r =
      RunProgram(cpack, {"-G", "DEB", "--config", std::string(VLM_BUILD_DIR) + "/CPackConfig.cmake", "-B", out.Path});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  std::string deb;
  for (const auto& e : std::filesystem::directory_iterator(out.Path))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_NE(deb, "");
  if (!std::filesystem::exists("/usr/bin/dpkg-deb")) GTEST_SKIP() << "no dpkg-deb to list " << deb;
  const RunResult list = RunProgram("/usr/bin/dpkg-deb", {"-c", deb});
  for (const char* file : {"./usr/bin/vlmstr", "./usr/share/man/man1/vlmstr.1", "./usr/share/doc/vlmstr/VLM-STR.DAT",
                           "./usr/share/doc/vlmstr/README.md"})
    EXPECT_NE(list.Out.find(std::string(" ") + file + "\n"), std::string::npos) << file << "\n" << list.Out;
}

}  // namespace
