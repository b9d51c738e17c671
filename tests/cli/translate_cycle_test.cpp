// A translation's life with gettext's tools, run as a shell runs it: exported, translated,
// brought up to a new template with msgmerge after VLM-STR.DAT renamed an item, and imported
// back without a false warning and without losing a translation.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/halt.h"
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

TEST(TranslateCycle, ATemplateOfAnotherSourceImportsWithItAndIsNamedOnceWithout) {
  if (!std::filesystem::exists("/usr/bin/msgmerge")) GTEST_SKIP() << "msgmerge is missing (Debian package gettext)";
  Cycle c;
  Translate(c, {});
  // The board's English source changed items 3 and 4, which have no translation.
  WriteFile(c / "en.dat", WithSlot(WithSlot(DefaultStrings(), 2, "|09No downloads in this area.|CR"), 3, "|09Upload first.|CR"));
  c.RenameItem2();
  const RunResult pot = c.Run({"export", "--po", "--template", "--source=en.dat", "new.pot"});
  ASSERT_EQ(pot.Code, ExitOk) << pot.Err;
  ASSERT_EQ(c.Msgmerge("de.po", "new.pot").Code, 0);
  // msgmerge keeps the translation's header, which names the built-in defaults.
  ASSERT_NE(ReadFile(c / "merged.po").find("X-Vlmstr-Source: built-in defaults"), std::string::npos);

  const RunResult dry = c.Run({"import", "merged.po", "--dry-run"});
  EXPECT_EQ(dry.Code, ExitOk) << dry.Err;
  EXPECT_EQ(dry.Err,
            "merged.po:4:1: warning: 2 msgids are not their prompts in the built-in defaults, the source the header "
            "names (2 of entries without a translation, which import sets to their msgid): if the template was made "
            "with export --po --source=FILE, import it with --source=FILE; else msgmerge with a template of export "
            "--po --template brings the file up to date\n");

  const RunResult imported = c.Run({"import", "merged.po", "--source=en.dat"});
  ASSERT_EQ(imported.Code, ExitOk) << imported.Err;
  EXPECT_EQ(imported.Err, "");
  EXPECT_EQ(imported.Out, "STRINGS.DAT: 4 prompts changed (80 listed)\n");
  EXPECT_EQ(SlotText(c.Strings(), 0), "|07Dr\x81" "cke |15ENTER|07, um fortzufahren|**");
  EXPECT_EQ(SlotText(c.Strings(), 2), "|09No downloads in this area.|CR");

  // Against a source where only a translated prompt differs, that entry is named.
  WriteFile(c / "old.dat", WithSlot(ReadFile(c / "en.dat"), 0, "|07Press |15RETURN|**"));
  const RunResult old = c.Run({"import", "merged.po", "--source=old.dat", "--dry-run"});
  EXPECT_EQ(old.Code, ExitOk);
  EXPECT_EQ(Lines(old.Err).size(), 1u) << old.Err;
  EXPECT_NE(old.Err.find(":1: warning: the msgid is not item 1's prompt in old.dat: the translation may be out of date\n"),
            std::string::npos)
      << old.Err;
}

TEST(TranslateCycle, SourceGoesWithAPoFileAndMustBeReadable) {
  Cycle c;
  ASSERT_EQ(c.Run({"export", "prompts.txt"}).Code, ExitOk);
  ASSERT_EQ(c.Run({"export", "--po", "de.po"}).Code, ExitOk);
  const RunResult text = c.Run({"import", "prompts.txt", "--source=STRINGS.DAT"});
  EXPECT_EQ(text.Code, ExitUsage);
  EXPECT_NE(text.Err.find("import: --source goes with a PO file"), std::string::npos) << text.Err;
  const RunResult missing = c.Run({"import", "de.po", "--source=none.dat"});
  EXPECT_EQ(missing.Code, ExitFileError);
  EXPECT_NE(missing.Err.find("none.dat"), std::string::npos) << missing.Err;
  EXPECT_EQ(c.Strings(), DefaultStrings());
}

TEST(TranslateCycle, MsginitOfTheTemplateThenMsgfmtCheckWarnsOfNothing) {
  if (!std::filesystem::exists("/usr/bin/msginit")) GTEST_SKIP() << "msginit is missing (Debian package gettext)";
  Cycle c;
  ASSERT_EQ(c.Run({"export", "--po", "--template", "t.pot"}, {"SOURCE_DATE_EPOCH=86400"}).Code, ExitOk);
  EXPECT_NE(ReadFile(c / "t.pot").find("\"POT-Creation-Date: 1970-01-02 00:00+0000\\n\"\n"), std::string::npos);
  // The dates are the tools' to set: a template of another day is still what export writes.
  EXPECT_EQ(c.Run({"export", "--po", "--template", "--check=t.pot"}).Code, ExitOk);
  const RunResult init =
      RunProgram("/usr/bin/msginit", {"--no-translator", "--locale=de", "-i", "t.pot", "-o", "de.po"}, {.Cwd = c.Path});
  ASSERT_EQ(init.Code, 0) << init.Err;
  const RunResult check = RunProgram("/usr/bin/msgfmt", {"-c", "-o", "/dev/null", "de.po"}, {.Cwd = c.Path});
  EXPECT_EQ(check.Code, 0);
  EXPECT_EQ(check.Err, "");
  // What msginit made imports as the defaults: nothing translated yet.
  const RunResult imported = c.Run({"import", "de.po", "--dry-run"});
  EXPECT_EQ(imported.Code, ExitOk) << imported.Err;
  EXPECT_EQ(imported.Err, "");
  EXPECT_NE(imported.Out.find("0 prompts would change (80 listed)"), std::string::npos) << imported.Out;
}

}  // namespace
