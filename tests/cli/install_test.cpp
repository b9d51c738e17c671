// cmake --install into a scratch DESTDIR, then the installed program on the installed
// sample; cmake --install --strip; and cpack -G DEB with the same files in the package,
// which lintian (where installed) accepts without an error.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/halt.h"
#include "tests/cli/board_support.h"

namespace {

// What an ELF program file holds, as far as the package cares.
struct ElfFacts {
  bool Readable;   // a 64-bit ELF file whose headers could be read
  bool SymbolTable; // it has a .symtab (not stripped)
  bool Interpreter; // it names a dynamic loader (linked dynamically)
};

ElfFacts ReadElf(const std::string& path) {
  const std::string bytes = ReadFile(path);
  ElfFacts facts{false, false, false};
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
    return facts;
  std::memcpy(&header, bytes.data(), sizeof header);
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    const size_t at = header.e_shoff + i * header.e_shentsize;
    if (at + sizeof section > bytes.size()) return facts;
    std::memcpy(&section, bytes.data() + at, sizeof section);
    if (section.sh_type == SHT_SYMTAB) facts.SymbolTable = true;
  }
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    const size_t at = header.e_phoff + i * header.e_phentsize;
    if (at + sizeof segment > bytes.size()) return facts;
    std::memcpy(&segment, bytes.data() + at, sizeof segment);
    if (segment.p_type == PT_INTERP) facts.Interpreter = true;
  }
  facts.Readable = true;
  return facts;
}

// A program found on PATH, run through env(1).
RunResult RunTool(const std::string& tool, std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), tool);
  return RunProgram("/usr/bin/env", args, {.Env = env});
}

const std::string SourceDir = std::string(VLM_SAMPLES_DIR) + "/..";

// A file compressed as Debian wants it (gzip -9n): no file name and no time stamp in
// the header, so that two builds make the same bytes; and its content.
void ExpectDebianGzip(const std::string& path, const std::string& source) {
  const std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 10u) << path;
  EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08") << path;
  EXPECT_EQ(bytes[3] & 0x08, 0) << path << ": the header holds a file name";
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << path << ": the header holds a time stamp";
  EXPECT_EQ(bytes[8], 2) << path << ": not compressed at the highest level";
  const RunResult unzipped = RunTool("gzip", {"-dc", path});
  EXPECT_EQ(unzipped.Code, 0) << unzipped.Err;
  EXPECT_EQ(unzipped.Out, ReadFile(source)) << path;
}

// What both an install and the package put under the prefix.
constexpr const char* InstalledFiles[] = {
    "bin/vlmstr",
    "share/man/man1/vlmstr.1.gz",
    "share/doc/vlmstr/VLM-STR.DAT",
    "share/doc/vlmstr/README.md",
    "share/doc/vlmstr/copyright",
    "share/doc/vlmstr/changelog.gz",
    "share/bash-completion/completions/vlmstr",
};

RunResult Install(const ScratchDir& root, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{"--install", VLM_BUILD_DIR, "--prefix", "/usr"};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(CMAKE_COMMAND_PATH, args, {.Env = {"DESTDIR=" + root.Path}});
}

TEST(Install, InstalledProgramRunsOnTheInstalledSample) {
  ScratchDir root;
  const RunResult install = Install(root);
  ASSERT_EQ(install.Code, 0) << install.Out << install.Err;
  for (const char* file : InstalledFiles)
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "usr" + "/" + file)) << file;
  // The manual page goes in compressed only; the lintian override is the package's alone.
  EXPECT_FALSE(std::filesystem::exists(root / "usr/share/man/man1/vlmstr.1"));
  EXPECT_FALSE(std::filesystem::exists(root / "usr/share/lintian"));
  EXPECT_EQ(ReadFile(root / "usr/share/doc/vlmstr/VLM-STR.DAT"),
            SampleDefinitions());
  ExpectDebianGzip(root / "usr/share/man/man1/vlmstr.1.gz", SourceDir + "/cli/vlmstr.1");
  ExpectDebianGzip(root / "usr/share/doc/vlmstr/changelog.gz", SourceDir + "/packaging/changelog");
  EXPECT_EQ(ReadFile(root / "usr/share/bash-completion/completions/vlmstr"),
            ReadFile(std::string(VLM_BUILD_DIR) + "/packaging/vlmstr.bash"));

  const std::string installed = root / "usr/bin/vlmstr";
  RunResult r = RunProgram(installed, {"--version"});
  EXPECT_EQ(r.Code, ExitOk);
  EXPECT_EQ(r.Out.substr(0, r.Out.find('\n') + 1), "vlmstr 1.0\n");
  r = RunProgram(installed, {"-C", root / "usr/share/doc/vlmstr", "check"});
  EXPECT_EQ(r.Code, ExitOk) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: warning: not found; the editor creates it with the default prompts\n"
                   "0 errors, 1 warning\n");

  // A board without VLM-STR.DAT is told where the installed sample is, and the command
  // that copies it; run as told, the board then has its definitions.
  ScratchDir board;
  r = RunProgram(installed, {"-C", board.Path, "check"});
  const std::string sample = root / "usr/share/doc/vlmstr/VLM-STR.DAT";
  const std::string told = "The sample is " + sample + "; to start from it: cp " + sample + " .";
  ASSERT_NE(r.Out.find(told), std::string::npos) << r.Out;
  r = RunProgram("/bin/sh", {"-c", told.substr(told.find("cp "))}, {.Cwd = board.Path});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(RunProgram(installed, {"-C", board.Path, "check"}).Code, ExitOk);
}

// man finds the compressed page where the prefix puts it.
TEST(Install, ManFindsTheCompressedPage) {
  if (RunTool("man", {"--version"}).Code != 0) GTEST_SKIP() << "no man on this machine";
  ScratchDir root;
  ASSERT_EQ(Install(root).Code, 0);
  const RunResult r = RunTool("man", {"-w", "vlmstr"}, {"MANPATH=" + root / "usr/share/man"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, root / "usr/share/man/man1/vlmstr.1.gz\n");
}

TEST(Install, StripOptionStripsTheProgram) {
  // The built program has its symbols, so a reader that saw none would fail here.
  const ElfFacts built = ReadElf(VLMSTR_PATH);
  ASSERT_TRUE(built.Readable);
  ASSERT_TRUE(built.SymbolTable);
  ScratchDir root;
  const RunResult install = Install(root, {"--strip"});
  ASSERT_EQ(install.Code, 0) << install.Out << install.Err;
  const ElfFacts stripped = ReadElf(root / "usr/bin/vlmstr");
  EXPECT_TRUE(stripped.Readable);
  EXPECT_FALSE(stripped.SymbolTable);
  EXPECT_EQ(RunProgram(root / "usr/bin/vlmstr", {"--version"}).Code, ExitOk);
}

// Builds the package into out and answers its path (empty when cpack failed).
std::string BuildPackage(const ScratchDir& out) {
  const std::string cpack = std::filesystem::path(CMAKE_COMMAND_PATH).parent_path() / "cpack";
  const RunResult r =
      RunProgram(cpack, {"-G", "DEB", "--config", std::string(VLM_BUILD_DIR) + "/CPackConfig.cmake", "-B", out.Path});
  EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
  for (const auto& e : std::filesystem::directory_iterator(out.Path))
    if (e.path().extension() == ".deb") return e.path();
  return "";
}

TEST(Install, DebianPackageHoldsTheSameFiles) {
  if (!std::filesystem::exists(std::filesystem::path(CMAKE_COMMAND_PATH).parent_path() / "cpack"))
    GTEST_SKIP() << "no cpack beside cmake";
  if (RunTool("dpkg-deb", {"--version"}).Code != 0) GTEST_SKIP() << "no dpkg-deb to read the package";
  ScratchDir out;
  const std::string deb = BuildPackage(out);
  ASSERT_NE(deb, "");
  const RunResult list = RunTool("dpkg-deb", {"-c", deb});
  for (const char* file : InstalledFiles)
    EXPECT_NE(list.Out.find(std::string(" ./usr/") + file + "\n"), std::string::npos) << file << "\n" << list.Out;

  ScratchDir root;
  ASSERT_EQ(RunTool("dpkg-deb", {"-x", deb, root.Path}).Code, 0);
  const ElfFacts program = ReadElf(root / "usr/bin/vlmstr");
  ASSERT_TRUE(program.Readable);
  EXPECT_FALSE(program.SymbolTable) << "the packaged program is not stripped";
  // The static program says why it is static; a dynamic one has nothing to explain.
  const std::string overrides = ReadFile(root / "usr/share/lintian/overrides/vlmstr");
  EXPECT_NE(overrides.find("vlmstr: spelling-error-in-binary Reqeust Request [usr/bin/vlmstr]\n"), std::string::npos);
  EXPECT_EQ(overrides.find("vlmstr: statically-linked-binary [usr/bin/vlmstr]\n") != std::string::npos,
            !program.Interpreter)
      << overrides;
  ExpectDebianGzip(root / "usr/share/man/man1/vlmstr.1.gz", SourceDir + "/cli/vlmstr.1");
  ExpectDebianGzip(root / "usr/share/doc/vlmstr/changelog.gz", SourceDir + "/packaging/changelog");
  // The changelog's latest entry is this version.
  const std::string changelog = RunTool("gzip", {"-dc", root / "usr/share/doc/vlmstr/changelog.gz"}).Out;
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')), "vlmstr (1.0) unstable; urgency=medium");

  // A summary, then an extended description of its own.
  const RunResult description = RunTool("dpkg-deb", {"-f", deb, "Description"});
  const std::vector<std::string> lines = Lines(description.Out);
  ASSERT_GE(lines.size(), 3u) << description.Out;
  EXPECT_EQ(lines[0], "prompt editor for the VELMORAN bulletin-board system");
}

TEST(Install, LintianFindsNoErrorInThePackage) {
  if (!std::filesystem::exists(std::filesystem::path(CMAKE_COMMAND_PATH).parent_path() / "cpack"))
    GTEST_SKIP() << "no cpack beside cmake";
  if (RunTool("lintian", {"--version"}).Code != 0) GTEST_SKIP() << "no lintian (scripts/deps installs it)";
  ScratchDir out;
  const std::string deb = BuildPackage(out);
  ASSERT_NE(deb, "");
  const RunResult r = RunTool("lintian", {"--fail-on", "error", deb});
  EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
  for (const std::string& line : Lines(r.Out)) EXPECT_NE(line.substr(0, 3), "E: ") << line;
}

}  // namespace
