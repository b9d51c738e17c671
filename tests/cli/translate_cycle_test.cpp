// A translation's life with gettext's tools, run as a shell runs it: exported, translated,
// brought up to a new template with msgmerge after VLM-STR.DAT renamed an item, and imported
// back without a false warning and without losing a translation.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/halt.h"
#include "tests/cli/board_support.h"

namespace {

// The text between a and the next b, from the first a.
std::string Between(const std::string& text, const std::string& a, const std::string& b) {
  const size_t at = text.find(a);
  if (at == std::string::npos) return "";
  const size_t end = text.find(b, at + a.size());
  return text.substr(at + a.size(), end == std::string::npos ? std::string::npos : end - at - a.size());
}

struct Cycle : Board {
  // VLM-STR.DAT with item 2's name changed.
  void RenameItem2() const {
    std::string defs = ReadFile(*this / "VLM-STR.DAT");
    const size_t at = defs.find("\r\nFile to view\r\n");
    ASSERT_NE(at, std::string::npos);
    defs.replace(at, 16, "\r\nFile to look at\r\n");
    WriteFile(*this / "VLM-STR.DAT", defs);
  }
  RunResult Msgmerge(const std::string& po, const std::string& pot) const {
    return RunProgram("/usr/bin/msgmerge", {"--quiet", "--previous", "-o", "merged.po", po, pot}, {.Cwd = Path});
  }
};

const char* const Translated1 = "|07Dr\xC3\xBC" "cke |15ENTER|07, um fortzufahren|**";
const char* const Translated2 = "|07D|15atei ansehen|07: |08|**";

// de.po: the board's export with items 1 and 2 translated, as a translator leaves it.
void Translate(const Cycle& c, const std::vector<std::string>& exportArgs) {
  std::vector<std::string> args = {"export", "--po", "--language=de", "de.po"};
  args.insert(args.end(), exportArgs.begin(), exportArgs.end());
  const RunResult r = c.Run(args);
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  std::string po = ReadFile(c / "de.po");
  for (const auto& [context, text] : {std::pair{"msgctxt \"1\"\n", Translated1}, {"msgctxt \"2\"\n", Translated2}}) {
    const size_t entry = po.find(context);
    ASSERT_NE(entry, std::string::npos) << po;
    const size_t str = po.find("msgstr \"\"\n", entry);
    po.replace(str, 10, std::string("msgstr \"") + text + "\"\n");
  }
  WriteFile(c / "de.po", po);
}

TEST(TranslateCycle, ARenamedItemKeepsItsTranslationThroughMsgmerge) {
  if (!std::filesystem::exists("/usr/bin/msgmerge")) GTEST_SKIP() << "msgmerge is missing (Debian package gettext)";
  Cycle c;
  Translate(c, {});
  c.RenameItem2();
  const RunResult pot = c.Run({"export", "--po", "--template", "new.pot"});
  ASSERT_EQ(pot.Code, ExitOk) << pot.Err;
  const RunResult merge = c.Msgmerge("de.po", "new.pot");
  ASSERT_EQ(merge.Code, 0) << merge.Err;
  const std::string merged = ReadFile(c / "merged.po");
  // The entry keeps its translation, unmarked, and shows the new name.
  const std::string entry2 = Between(merged, "#. item 2: ", "\n\n");
  EXPECT_EQ(entry2.find("fuzzy"), std::string::npos) << entry2;
  EXPECT_EQ(entry2.substr(0, 12), "File to look") << entry2;
  EXPECT_NE(entry2.find(std::string("msgstr \"") + Translated2 + "\""), std::string::npos) << entry2;

  const RunResult imported = c.Run({"import", "merged.po"});
  ASSERT_EQ(imported.Code, ExitOk) << imported.Err;
  EXPECT_EQ(imported.Err, "");
  EXPECT_EQ(imported.Out, "STRINGS.DAT: 2 prompts changed (80 listed)\n");
  EXPECT_EQ(SlotText(c.Strings(), 1), "|07D|15atei ansehen|07: |08|**");
}

}  // namespace
