// The PO files export --po writes, read and saved by the PO readers that translation
// platforms and editors are built on (and by gettext's msgcat), then imported back: the
// board's STRINGS.DAT comes back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

const char* const Python = "/usr/bin/python3";

// Reads IN and saves it as OUT with the reader named by the first argument.
const char* const SaveScript = R"(import sys
tool, src, dst = sys.argv[1:]
if tool == "polib":
    import polib
    polib.pofile(src).save(dst)
elif tool == "babel":
    from babel.messages.pofile import read_po, write_po
    with open(src, "rb") as f:
        catalog = read_po(f)
    with open(dst, "wb") as f:
        write_po(f, catalog)
elif tool == "translate":
    from translate.storage import po
    po.pofile.parsefile(src).savefile(dst)
)";

// What is missing of the readers, empty when all are there.
std::string MissingReaders() {
  std::string missing;
  if (!std::filesystem::exists("/usr/bin/msgcat")) missing += " gettext";
  if (!std::filesystem::exists(Python)) return missing + " python3";
  for (const char* module : {"polib", "babel.messages.pofile", "translate.storage.po"})
    if (RunProgram(Python, {"-c", std::string("import ") + module}).Code != 0) missing += std::string(" ") + module;
  return missing;
}

// Every byte a prompt can hold that PO can carry (1 to 255 but EOT), with quotes,
// backslashes, blanks around, prompts of 80 characters and every pipe code.
std::string HostileStrings() {
  std::vector<std::string> prompts;
  int b = 1;
  for (int k = 0; k < 52; ++k) {
    std::string s = k % 9 == 0 ? "  \"" : "\\";
    for (int n = 0; n < 5 && b < 256; ++n, ++b)
      if (b != 4) s += static_cast<char>(b);
    s += k % 7 == 0 ? "\\\"  " : "\"";
    prompts.push_back(s);
  }
  std::vector<std::string> codes = {"|CR", "|**", "|*#", "|*@", "|~1", "|~2", "|~3", "|G01;24;", "|b4", "|16"};
  for (int c = 0; c <= 15; ++c) codes.push_back((c < 10 ? "|0" : "|") + std::to_string(c));
  for (int c = 0; c <= 7; ++c) codes.push_back("|B" + std::to_string(c));
  for (size_t k = 0; k < codes.size(); ++k)
    prompts.push_back(codes[k] + "x" + codes[(k + 1) % codes.size()] + " \\\"" + codes[(k + 7) % codes.size()]);
  while (prompts.size() < 80) {
    std::string full;
    for (int n = 0; n < 80; ++n) full += static_cast<char>(n % 3 == 0 ? '\\' : n % 3 == 1 ? '"' : 0xB0 + n % 48);
    full[0] = static_cast<char>(0x80 + prompts.size());
    prompts.push_back(full);
  }
  return StringsBytesOf([&](int k) { return prompts[static_cast<size_t>(k)]; }, '\0');
}

// Every slot empty, every byte behind zero: what an import fills.
std::string EmptyStrings() {
  return StringsBytesOf([](int) { return std::string(); }, '\0');
}

struct Files {
  std::string Board;   // the board's STRINGS.DAT that is exported
  std::string Source;  // --source's STRINGS.DAT; empty for the built-in defaults
};

TEST(PoReaders, WhatEachReaderSavesImportsBackToTheSameBytes) {
  if (const std::string missing = MissingReaders(); !missing.empty())
    GTEST_SKIP() << "PO readers missing:" << missing
                 << " (scripts/deps installs gettext, python3-polib, python3-babel, translate-toolkit)";
  const std::string hostile = HostileStrings();
  const TableCase<Files, std::string> boards[] = {
      {"the defaults", {DefaultStrings(), ""}, DefaultStrings()},
      {"a hostile board against the defaults", {hostile, ""}, hostile},
      {"the defaults against a hostile source", {DefaultStrings(), hostile}, DefaultStrings()},
  };
  for (const auto& c : boards) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    board.SetStrings(c.Input.Board);
    WriteFile(board / "save.py", SaveScript);
    std::vector<std::string> exportArgs = {"export", "--po", "--language=de", "out.po"};
    if (!c.Input.Source.empty()) {
      WriteFile(board / "source.dat", c.Input.Source);
      exportArgs.push_back("--source=source.dat");
    }
    const RunResult exported = board.Run(exportArgs);
    ASSERT_EQ(exported.Code, ExitOk) << exported.Err;
    // gettext's own check takes the raw control bytes, and msgexec hands each msgstr over as
    // its bytes: the board's prompt where it is not the source.
    const RunResult checked = RunProgram("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "out.po"}, {.Cwd = board.Path});
    EXPECT_EQ(checked.Code, 0) << checked.Err;
    const RunResult each = RunProgram("/usr/bin/msgexec", {"-i", "out.po", "0"}, {.Cwd = board.Path});
    ASSERT_EQ(each.Code, 0) << each.Err;
    const std::string source = c.Input.Source.empty() ? DefaultStrings() : c.Input.Source;
    std::string strs = each.Out.substr(each.Out.find('\0') + 1);  // after the header's
    for (int item = 1; item <= 80; ++item) {
      const std::string prompt = SlotText(c.Input.Board, SlotOfItem(item));
      std::string want;
      if (prompt != SlotText(source, SlotOfItem(item)))
        for (char ch : prompt) {
          char glyph[4];
          const auto b = static_cast<uint8_t>(ch);
          if (b < 0x20 || b == 0x7F) want += ch;
          else want.append(glyph, Cp437Utf8(b, glyph));
        }
      const size_t end = strs.find('\0');
      ASSERT_NE(end, std::string::npos) << "item " << item;
      EXPECT_EQ(strs.substr(0, end), want) << "item " << item;
      strs.erase(0, end + 1);
    }
    for (const std::string tool : {"none", "msgcat", "polib", "babel", "translate"}) {
      SCOPED_TRACE(tool);
      std::filesystem::remove(board / "saved.po");
      RunResult saved{0, 0, "", ""};
      if (tool == "none") {
        std::filesystem::copy_file(board / "out.po", board / "saved.po");
      } else if (tool == "msgcat") {
        saved = RunProgram("/usr/bin/msgcat", {"--width=30", "-o", "saved.po", "out.po"}, {.Cwd = board.Path});
      } else {
        saved = RunProgram(Python, {"save.py", tool, "out.po", "saved.po"}, {.Cwd = board.Path});
      }
      ASSERT_EQ(saved.Code, 0) << saved.Err;
      board.SetStrings(EmptyStrings());
      std::vector<std::string> importArgs = {"import", "saved.po", "--no-backup"};
      if (!c.Input.Source.empty()) importArgs.push_back("--source=source.dat");
      const RunResult imported = board.Run(importArgs);
      ASSERT_EQ(imported.Code, ExitOk) << imported.Err;
      EXPECT_NE(imported.Out.find("(80 listed)"), std::string::npos) << imported.Out;
      EXPECT_EQ(imported.Err.find("out of date"), std::string::npos) << imported.Err;
      EXPECT_EQ(imported.Err.find("msgids are not"), std::string::npos) << imported.Err;
      const std::string got = board.Strings();
      ASSERT_EQ(got.size(), c.Want.size());
      EXPECT_TRUE(got == c.Want) << "first difference at byte "
                                 << std::mismatch(c.Want.begin(), c.Want.end(), got.begin()).first - c.Want.begin();
    }
  }
}

// The component flags the README gives a translation platform find in each msgid the codes
// its entry's placeholders flag lists, as the platform matches them (each match whole, as a
// set), so the checks hold on a file whose flags a gettext tool dropped.
const char* const FlagsScript = R"py(import re, sys, polib
readme, po = sys.argv[1:]
flags = [l.strip() for l in open(readme, encoding="utf-8") if l.strip().startswith("max-length:80, placeholders:r\"")]
if len(flags) != 1:
    sys.exit("the README gives %d component flag lines" % len(flags))
value = flags[0].split("placeholders:r\"", 1)[1]
assert value.endswith("\"")
# The platform unquotes only \" and \\ in a flag's value.
pattern = re.compile(value[:-1].replace("\\\"", "\"").replace("\\\\", "\\"))
for e in polib.pofile(po):
    listed = set()
    for f in e.flags:
        if f.startswith("placeholders:"):
            listed = set(re.findall(r'"([^"]*)"', f[len("placeholders:"):]))
    found = set(m.group() for m in pattern.finditer(e.msgid))
    if listed != found:
        print("msgctxt %s: flags %s, the expression %s" % (e.msgctxt, sorted(listed), sorted(found)))
)py";

TEST(PoReaders, TheReadmesComponentFlagsFindTheCodesEachEntrysFlagsList) {
  if (const std::string missing = MissingReaders(); !missing.empty())
    GTEST_SKIP() << "PO readers missing:" << missing << " (scripts/deps installs python3-polib)";
  // The msgids: the built-in defaults, and a hostile source with every pipe code.
  for (const std::string& source : {std::string(), HostileStrings()}) {
    SCOPED_TRACE(source.empty() ? "the built-in defaults" : "a hostile source");
    Board board;
    WriteFile(board / "flags.py", FlagsScript);
    std::vector<std::string> args = {"export", "--po", "--template", "out.pot"};
    if (!source.empty()) {
      WriteFile(board / "source.dat", source);
      args.push_back("--source=source.dat");
    }
    const RunResult exported = board.Run(args);
    ASSERT_EQ(exported.Code, ExitOk) << exported.Err;
    const RunResult r = RunProgram(Python, {"flags.py", VLM_SAMPLES_DIR "/../README.md", "out.pot"}, {.Cwd = board.Path});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
}

}  // namespace
