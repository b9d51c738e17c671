// gettext's own tools judge the PO files written: msgfmt checks and counts them, msgcat
// wraps them its ways and they read back to the same bytes, msgmerge brings an old
// translation up to a new template and the result reads as the translator left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "text/boardfiles.h"
#include "cli/po.h"
#include "cli/poimport.h"
#include "data/itemdefs.h"
#include "data/strings_file.h"
#include "tests/cli/po_messages.h"
#include "tests/pty/run.h"
#include "tests/support/files.h"
#include "tests/support/scratch.h"

namespace {

// Findings become the text lines PoFindingLine makes of them, with "po" as the file name, so that
// a failed comparison prints readable messages and an expected finding can be spelled out as
// "po:LINE:1: ...".
std::vector<std::string> FindingsOf(const PoFile& po) {
  std::vector<std::string> out;
  for (const PoFinding& f : po.Findings) out.push_back(PoFindingLine("po", f));
  return out;
}

// The shipped definitions and the built-in defaults, by item.
struct Sample {
  // Items() reads Defs.Items[item - 1] without a bounds check, so the sample file must define at
  // least RequiredItems items.
  DefsFile Defs = ReadDefinitions(VLM_SAMPLES_DIR "/VLM-STR.DAT");
  std::vector<std::string> Defaults;
  // The record keeps prompts by slot, not by item. SlotOfItem translates, so Defaults is in item
  // order with item n at index n - 1, the order the other vectors of prompts here share.
  Sample() {
    StringsRecord record{};
    FillDefaultStrings(record);
    for (int item = 1; item <= RequiredItems; ++item) Defaults.push_back(record.Prompts[SlotOfItem(item)].Str());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const DefItem& d : Defs.Items) names.emplace_back(d.Name);
    return names;
  }
  // The 80 items with these sources and prompts (by item).
  std::vector<PoItem> Items(const std::vector<std::string>& sources, const std::vector<std::string>& prompts) const {
    // Both vectors are indexed by item - 1 unchecked and need RequiredItems entries.
    // HostilePrompts() must therefore return exactly as many prompts as there are items.
    std::vector<PoItem> items;
    for (int item = 1; item <= RequiredItems; ++item) {
      const DefItem& d = Defs.Items[item - 1];
      items.push_back({item, std::string(d.Name), std::string(d.Help), d.NameLine, sources[item - 1], prompts[item - 1]});
    }
    return items;
  }
  // The messages a PO file of these items must read back as.
  std::vector<Msg> Expected(const std::vector<std::string>& sources, const std::vector<std::string>& prompts) const {
    // A prompt equal to its source counts as untranslated and is expected back with an empty
    // msgstr. Passing the sources for both arguments thus describes a template, where no message
    // has a translation.
    std::vector<Msg> out;
    for (int item = 1; item <= RequiredItems; ++item)
      out.push_back({PoContextOf(item), sources[item - 1],
                     prompts[item - 1] == sources[item - 1] ? "" : prompts[item - 1]});
    return out;
  }
};

// Every byte but NUL and EOT spread over the 80 prompts, never a line feed first or last (msgfmt
// checks that msgid and msgstr agree there), with quotes, backslashes and blanks around.
std::vector<std::string> HostilePrompts() {
  std::vector<std::string> prompts;
  int b = 1;
  // 64 prompts of four values cover 1 to 255: k = 0 takes 1 to 4, k = 2 takes 9 to 12 with the
  // line feed inside, and k = 63 takes 253 to 255, where b < 256 ends it. The angle brackets keep
  // a line feed away from both ends. EOT is left out because gettext puts it between context and
  // msgid in a compiled catalogue.
  for (int k = 0; k < 64; ++k) {
    std::string s = k % 9 == 0 ? "  <" : "<";
    for (int n = 0; n < 4 && b < 256; ++n, ++b)
      if (b != 4) s += static_cast<char>(b);
    s += ">";
    if (k % 5 == 0) s += "\"\\\"\\\\";
    if (k % 7 == 0) s += "   ";
    prompts.push_back(s);
  }
  // Fifteen more, 64 to 78, bring the count to 79. The two remainders vary the blanks before the
  // last code and at the end: k = 67 gives three and one, k = 66 two and none.
  for (int k = 64; k < 79; ++k)
    prompts.push_back("|07\"" + std::to_string(k) + "\" \\path\\" + std::string(k % 4, ' ') + "|** " + std::string(k % 3, ' '));
  std::string full;
  // The eightieth prompt is 80 high bytes without a blank: 0xB0 to 0xDF, then again from 0xB0 to
  // 0xCF.
  for (int n = 0; n < 80; ++n) full += static_cast<char>(0xB0 + n % 48);
  prompts.push_back(full);
  return prompts;
}

const std::string GettextMissing = "gettext's tools are missing: scripts/deps installs them (Debian package gettext)";

// The tool runs in dir, so callers pass bare file names. A missing tool fails the test instead of
// skipping it; ADD_FAILURE does not return, so a result is still handed back.
RunResult Gettext(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
  const std::string path = "/usr/bin/" + tool;
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << GettextMissing;
    return {-1, 0, "", ""};
  }
  return RunProgram(path, args, {.Cwd = dir});
}

// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
// value. After a failure the caller goes on with whatever out holds.
std::string Written(const PoHeader& header, const std::vector<PoItem>& items, bool templateOnly) {
  std::string out, error;
  EXPECT_TRUE(WritePo(header, items, templateOnly, out, error)) << error;
  return out;
}

TEST(PoGettext, MsgfmtChecksAndCountsTheExportOfTheDefaults) {
  const Sample s;
  ScratchDir dir("vlmstr-po");
  std::vector<std::string> board = s.Defaults;
  // The literal is split after \x81 because the c that follows is a hex digit and would be taken
  // into the escape.
  board[0] = "|07Dr\x81" "cke |15ENTER|07 um fortzufahren|**";
  board[52] = "\xFE Durchsuche |~1|CR";
  WriteFile(dir / "de.po", Written({"de", PoDefaultsSource}, s.Items(s.Defaults, board), false));
  WriteFile(dir / "all.pot", Written({"", PoDefaultsSource}, s.Items(s.Defaults, board), true));
  const struct {
    const char* File;
    const char* Counts;
  } cases[] = {{"de.po", "2 translated messages, 78 untranslated messages.\n"},
               {"all.pot", "0 translated messages, 80 untranslated messages.\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    // msgfmt prints its statistics on standard error, hence the comparison with r.Err; the
    // compiled catalogue itself is thrown away.
    const RunResult r = Gettext("msgfmt", {"--check-format", "--statistics", "-o", "/dev/null", c.File}, dir.Path);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err, c.Counts);
  }
}

TEST(PoGettext, HostilePromptsPassMsgfmtAndComeBackFromMsgcatHoweverWrapped) {
  const Sample s;
  const std::vector<std::string> hostile = HostilePrompts();
  ScratchDir dir("vlmstr-po");
  // Hostile bytes as the board's prompts (msgstr), and as the source (msgid) of a template.
  const struct {
    const char* File;
    std::vector<std::string> Sources, Prompts;
    bool Template;
    const char* Counts;
  } files[] = {{"board.po", s.Defaults, hostile, false, "80 translated messages.\n"},
               {"source.pot", hostile, s.Defaults, true, "0 translated messages, 80 untranslated messages.\n"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.File);
    WriteFile(dir / f.File, Written({"xx", PoFileSource("other/STRINGS.DAT")}, s.Items(f.Sources, f.Prompts), f.Template));
    const RunResult check = Gettext("msgfmt", {"--check-format", "--statistics", "-o", "/dev/null", f.File}, dir.Path);
    EXPECT_EQ(check.Code, 0) << check.Err;
    EXPECT_EQ(check.Err, f.Counts);
    // In the template the prompts are not written, so the sources stand in for them and the
    // expected msgstr are empty.
    const std::vector<Msg> want = s.Expected(f.Sources, f.Template ? f.Sources : f.Prompts);
    EXPECT_EQ(MessagesOf(ReadPo(ReadFile(dir / f.File))), want);
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{}, {"--width=20"}, {"--no-wrap"}, {"--width=20", "--sort-output"}}) {
      SCOPED_TRACE(::testing::PrintToString(how));
      std::vector<std::string> args = how;
      args.insert(args.end(), {"-o", "again.po", f.File});
      const RunResult cat = Gettext("msgcat", args, dir.Path);
      ASSERT_EQ(cat.Code, 0) << cat.Err;
      const std::string again = ReadFile(dir / "again.po");
      const PoFile po = ReadPo(again);
      EXPECT_EQ(FindingsOf(po), std::vector<std::string>{});
      std::vector<Msg> got = MessagesOf(po);
      // Only the --sort-output run has two options, and it alone changes the order of the entries.
      // Sorting both sides by context makes them comparable; that "10" then comes before "2" does
      // no harm, as both sides are sorted alike.
      if (how.size() == 2) std::sort(got.begin(), got.end(), [](const Msg& a, const Msg& b) { return a.Context < b.Context; });
      std::vector<Msg> expect = want;
      if (how.size() == 2) std::sort(expect.begin(), expect.end(), [](const Msg& a, const Msg& b) { return a.Context < b.Context; });
      EXPECT_EQ(got, expect);
      EXPECT_EQ(po.Header.Language, "xx");
      EXPECT_EQ(po.Header.Source, "file other/STRINGS.DAT");
    }
  }
  // msgcat wrote raw control bytes and its own escapes, which the reader took above.
  const std::string wrapped = ReadFile(dir / "again.po");
  // again.po is overwritten by each msgcat run, so this looks at the last one: source.pot with
  // --width=20 and --sort-output. The escape byte stands raw in it, while the bell is written as a
  // backslash and an a.
  EXPECT_NE(wrapped.find('\x1B'), std::string::npos);
  EXPECT_NE(wrapped.find("\\a"), std::string::npos);
}

TEST(PoGettext, MsgmergeOfAnOldTranslationWithANewTemplateReadsBack) {
  const Sample s;
  ScratchDir dir("vlmstr-po");
  std::vector<std::string> board = s.Defaults;
  board[0] = "|07Dr\x81" "cke |15ENTER|07 um fortzufahren|**";
  board[1] = "|07D|15atei ansehen|07: |08|**";
  board[2] = "|09Hier darfst du nichts herunterladen!";
  WriteFile(dir / "de.po", Written({"de", PoDefaultsSource}, s.Items(s.Defaults, board), false));
  // The next version's defaults: item 2 changed a little, item 3 rewritten.
  std::vector<std::string> next = s.Defaults;
  // The expected fuzzy entry below quotes this default, and the guess depends on the old and new
  // texts being close. If the default changes, the test stops here rather than at a puzzling
  // msgmerge result.
  ASSERT_EQ(next[1], "|07F|15ile to view|07: |08|**");
  next[1] = "|07F|15ile to show|07: |08|**";
  next[2] = "|12Downloads are closed in this area.|CR";
  WriteFile(dir / "new.pot", Written({"", PoDefaultsSource}, s.Items(next, next), true));
  const RunResult merge = Gettext("msgmerge", {"--quiet", "--previous", "-o", "merged.po", "de.po", "new.pot"}, dir.Path);
  ASSERT_EQ(merge.Code, 0) << merge.Err;
  const std::string merged = ReadFile(dir / "merged.po");
  // Item 2's old translation is kept as a guess (fuzzy, with the msgid it was made for);
  // item 3's is obsolete.
  const size_t entry = merged.find("\nmsgctxt \"2\"") + 1;
  // A failed find gives npos, and adding 1 wraps it to 0. Otherwise entry is the start of the
  // msgctxt line itself; the line feed searched for keeps "#| msgctxt" lines from matching.
  ASSERT_NE(entry, 0u) << merged;
  ASSERT_NE(merged.rfind("#, fuzzy\n#| msgctxt \"2\"\n#| msgid \"|07F|15ile to view|07: |08|**\"\n", entry),
            std::string::npos)
      << merged;
  ASSERT_NE(merged.find("#~ msgstr \"|09Hier darfst du nichts herunterladen!\""), std::string::npos) << merged;

  const PoFile po = ReadPo(merged);
  const long line = 1 + std::count(merged.begin(), merged.begin() + static_cast<long>(entry), '\n');
  EXPECT_EQ(FindingsOf(po), std::vector<std::string>{"po:" + std::to_string(line) +
                                                     ":1: warning: a fuzzy entry is left out, as msgfmt leaves it out"});
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings;
  EXPECT_TRUE(PoPrompts(po, s.Names(), {"the new defaults", "new default", "the header", next}, false, prompts, findings));
  EXPECT_TRUE(findings.empty());
  // Of 80 entries only the fuzzy one is left out, so item 2 has no prompt and index 1 already
  // holds item 3.
  ASSERT_EQ(prompts.size(), 79u);
  EXPECT_EQ(prompts[0].Item, 1);
  EXPECT_EQ(prompts[0].Prompt, board[0]);
  EXPECT_EQ(prompts[1].Item, 3);
  // Item 3 has no translation after the merge, and its prompt comes out as the new default's text.
  EXPECT_EQ(prompts[1].Prompt, "|12Downloads are closed in this area.|CR");
  EXPECT_EQ(prompts[2].Item, 4);
  // The language comes from the old translation; the template was written with none.
  EXPECT_EQ(po.Header.Language, "de");
}

}  // namespace
