// The commands of translation and merging, run as a shell runs them: export --po and
// import of a PO file, check --like, export --check, and merge; each with good input,
// each error and its exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/halt.h"
#include "tests/cli/board_support.h"
#include "tests/support/table_case.h"

namespace {

// The PO entry export writes for item 1 from the defaults, with msgstr as given.
std::string Entry1(const std::string& msgstr, const std::string& msgid = "|07Press |15ENTER|07 to continue|**") {
  // msgstr is the first parameter though it comes second in the entry, and msgid defaults to item
  // 1's built-in prompt. Both go in unescaped, so a caller must pass text already written as PO.
  // The entry has seven lines, with msgctxt on the fifth, msgid on the sixth and msgstr on the
  // seventh; expected positions below are counted from that.
  return "#. item 1: Press Enter to go on\n"
         "#. Pause prompt: asks the caller to press ENTER to continue\n"
         "#: VLM-STR.DAT:1\n"
         "#, max-length:80, placeholders:\"|**\"\n"
         "msgctxt \"1\"\n"
         "msgid \"" + msgid + "\"\n"
         "msgstr \"" + msgstr + "\"\n";
}

// A PO file: the header naming the defaults as the source, then the entries.
std::string Po(const std::string& entries, const std::string& source = "built-in defaults") {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"X-Vlmstr-Source: " + source +
         "\\n\"\n\n" + entries;
}

// Item 1 as a line of the text format, without its line feed, which the caller adds. The prompt is
// put between the quotes as it is.
std::string Line1(const std::string& prompt) { return " 1 Press Enter to go on                \"" + prompt + "\""; }

// One board goes through three exports: its prompts as translations of the defaults, the template
// without translations, and the defaults as translations of the board's earlier prompts.
TEST(ExportPo, EntriesOfTheBoardAgainstTheDefaults) {
  Board board;
  ASSERT_EQ(board.Run({"import", "/dev/stdin"}).Code, ExitOk);  // nothing listed: nothing changes
  // The literal is split before "cke" because c is a hexadecimal digit: written in one piece,
  // \xBCc would be read as a single escape. The same split is needed wherever the word appears
  // below.
  WriteFile(board / "t.txt", Line1("|07Dr\xC3\xBC""cke |15ENTER|07|**") + "\n");
  ASSERT_EQ(board.Run({"import", "t.txt"}).Code, ExitOk);
  const RunResult r = board.Run({"export", "--po", "--language=de"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_NE(r.Out.find("\"Content-Type: text/plain; charset=UTF-8\\n\"\n"), std::string::npos);
  EXPECT_NE(r.Out.find("\"Language: de\\n\"\n\"X-Vlmstr-Source: built-in defaults\\n\"\n"), std::string::npos);
  // The line feeds around the entry pin it to the start of a line and to a blank line after it, so
  // an additional line directly before or after the seven would fail the test.
  EXPECT_NE(r.Out.find("\n" + Entry1("|07Dr\xC3\xBC""cke |15ENTER|07|**") + "\n"), std::string::npos) << r.Out;
  // Item 2 is untranslated: the board's prompt is the default.
  EXPECT_NE(r.Out.find("msgctxt \"2\"\nmsgid \"|07F|15ile to view|07: |08|**\"\nmsgstr \"\"\n"),
            std::string::npos);
  // Item 19 ends with the arrow, a control byte: raw, as every PO reader reads it.
  EXPECT_NE(r.Out.find("|B4\x18\"\n"), std::string::npos);

  // A template leaves msgstr empty even for item 1, which this board has translated, and the
  // Language field stays in the header without a value.
  const RunResult pot = board.Run({"export", "--po", "--template"});
  ASSERT_EQ(pot.Code, ExitOk);
  EXPECT_NE(pot.Out.find("\n" + Entry1("") + "\n"), std::string::npos);
  EXPECT_NE(pot.Out.find("\"Language: \\n\"\n"), std::string::npos);

  // --source: the msgids are another board's prompts, and the header names it.
  WriteFile(board / "en.dat", board.Strings());
  // With the changed prompts kept in en.dat, the board goes back to the defaults and the roles are
  // swapped: the msgid expected below is the German prompt and the msgstr the default one.
  board.SetStrings(DefaultStrings());
  const RunResult src = board.Run({"export", "--po", "--source=en.dat"});
  ASSERT_EQ(src.Code, ExitOk) << src.Err;
  EXPECT_NE(src.Out.find("\"X-Vlmstr-Source: file en.dat\\n\""), std::string::npos);
  EXPECT_NE(src.Out.find(Entry1("|07Press |15ENTER|07 to continue|**", "|07Dr\xC3\xBC""cke |15ENTER|07|**")),
            std::string::npos);
}

// PO reads an empty msgstr as "not translated", and import then sets the msgid; an empty prompt
// would therefore come back as the default. The exit codes keep the causes apart: ExitFound for a
// prompt that cannot be carried, ExitUsage for wrong options, ExitFileError for a source that
// cannot be opened.
TEST(ExportPo, WhatItRefuses) {
  struct In {
    std::vector<std::string> Args;
    std::string Strings;  // the board's STRINGS.DAT; empty for the defaults
  };
  // A part is enough here, so that the text around the message may change without touching the
  // table.
  struct Want {
    int Code;
    std::string Err;  // a part of standard error
  };
  // Slots count from 0 and items from 1, so slot 4 is reported as item 5. The NUL case gives its
  // length of 3 explicitly, since a string built from the bare literal would end after the "a".
  const TableCase<In, Want> cases[] = {
      {"a NUL byte", {{"export", "--po"}, WithSlot(DefaultStrings(), 4, std::string("a\0b", 3))},
       {ExitFound, "item 5 (K ratio out of balance): its prompt holds a NUL byte, which PO cannot carry"}},
      {"an empty prompt", {{"export", "--po"}, WithSlot(DefaultStrings(), 0, "")},
       {ExitFound, "item 1 (Press Enter to go on): an empty prompt cannot be carried by PO"}},
      {"a bad language", {{"export", "--po", "--language=d e"}, ""},
       {ExitUsage, "export: --language: d e is no language code"}},
      {"--template without --po", {{"export", "--template"}, ""},
       {ExitUsage, "export: --source, --language and --template go with --po"}},
      {"a missing source", {{"export", "--po", "--source=none.dat"}, ""}, {ExitFileError, "none.dat"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    // A new Board holds the defaults already, so the cases about options leave Strings empty.
    if (!c.Input.Strings.empty()) board.SetStrings(c.Input.Strings);
    const RunResult r = board.Run(c.Input.Args);
    EXPECT_EQ(r.Code, c.Want.Code) << r.Err;
    EXPECT_NE(r.Err.find(c.Want.Err), std::string::npos) << r.Err;
    // A refusal must come before the first byte of output, or a shell's redirection would keep
    // half a PO file.
    EXPECT_EQ(r.Out, "");
  }
  // The empty prompt goes as a template, where every msgstr is empty anyway.
  Board board;
  board.SetStrings(WithSlot(DefaultStrings(), 0, ""));
  EXPECT_EQ(board.Run({"export", "--po", "--template"}).Code, ExitOk);
}

// Four kinds of entry in one file: translated, untranslated, fuzzy and obsolete (#~). Only the
// first two count as listed, hence "2 listed" in both reports.
TEST(ImportPo, SetsTranslationsAndTheMsgidOfEmptyOnes) {
  Board board;
  // Slot 1 must differ from its default beforehand. Otherwise setting item 2 to its msgid would
  // change nothing, and the count would be 1 instead of 2.
  board.SetStrings(WithSlot(DefaultStrings(), 1, "old"));
  // Named .txt: known as PO by its content. Item 2 untranslated: its msgid is set.
  WriteFile(board / "de.txt",
            Po(Entry1("|07Dr\xC3\xBC""cke |15ENTER|07|**") +
               "\nmsgctxt \"2 File to view\"\nmsgid \"|07F|15ile to view|07: |08|**\"\nmsgstr \"\"\n"
               "\n#, fuzzy\nmsgctxt \"3 No downloads here\"\nmsgid \"x\"\nmsgstr \"y\"\n"
               "\n#~ msgctxt \"4 Ratio out of balance\"\n#~ msgid \"a\"\n#~ msgstr \"b\"\n"));
  const RunResult dry = board.Run({"import", "de.txt", "--dry-run"});
  ASSERT_EQ(dry.Code, ExitOk) << dry.Err;
  EXPECT_EQ(dry.Err, "de.txt:19:1: warning: a fuzzy entry is left out, as msgfmt leaves it out\n");
  EXPECT_NE(dry.Out.find("STRINGS.DAT: 2 prompts would change (2 listed); nothing written"), std::string::npos);
  // The same two changes are reported again, which also shows that the dry run wrote nothing: had
  // it saved them, no prompt would be left to change.
  const RunResult r = board.Run({"import", "de.txt"});
  ASSERT_EQ(r.Code, ExitOk) << r.Err;
  EXPECT_EQ(r.Out, "STRINGS.DAT: 2 prompts changed (2 listed)\n");
  // The two UTF-8 bytes of the u with umlaut become the single code page 437 byte 0x81.
  EXPECT_EQ(SlotText(board.Strings(), 0), "|07Dr\x81""cke |15ENTER|07|**");
  EXPECT_EQ(SlotText(board.Strings(), 1), "|07F|15ile to view|07: |08|**");
  // Item 3 keeps its default, as the fuzzy entry's "y" is not taken.
  EXPECT_EQ(SlotText(board.Strings(), 2), "|09You may not download from this area!");
  EXPECT_TRUE(std::filesystem::exists(board / "STRINGS.BAK"));
}

// A warning lets the import go on and exit with ExitOk; --strict turns the same finding into an
// error at the same position, without the word "warning". The msgid is compared with the built-in
// default only when the header names the defaults as the source.
TEST(ImportPo, ErrorsWarningsAndStrict) {
  struct In {
    std::string Po;
    bool Strict;
  };
  // The whole of standard error is compared, so a second, unexpected message fails the case too.
  struct Want {
    int Code;
    std::string Err;  // standard error whole
  };
  // Closes the output of each failing case; "po" is the name of the file the loop writes.
  const std::string nothing = "vlmstr: po: nothing imported\n";
  const TableCase<In, Want> cases[] = {
      {"a lost end code: a warning",
       {Po(Entry1("|07Dr\xC3\xBC""cke")), false},
       {ExitOk, "po:12:1: warning: the end code |** of the msgid is missing\n"}},
      {"a lost end code with --strict: an error",
       {Po(Entry1("|07Dr\xC3\xBC""cke")), true},
       {ExitFound, "po:12:1: the end code |** of the msgid is missing\n" + nothing}},
      {"a placeholder too many, at its column",
       {Po(Entry1("|~1 |07x|**")), true},
       {ExitFound, "po:12:9: |~1 appears once; the msgid does not have it\n" + nothing}},
      {"an out-of-date msgid: a warning",
       {Po(Entry1("|07Weiter|**", "|07Press Enter|**")), false},
       {ExitOk, "po:10:1: warning: the msgid is not item 1's built-in default: the translation may be out of date\n"}},
      {"another source: no such warning",
       {Po(Entry1("|07Weiter|**", "|07Press Enter|**"), "file en.dat"), false},
       {ExitOk, ""}},
      {"a wrong name",
       {Po("msgctxt \"1 Press Any Key\"\nmsgid \"|07Press |15ENTER|07 to continue|**\"\nmsgstr \"\"\n"), false},
       {ExitFound, "po:6:1: item 1 is \"Press Enter to go on\" in VLM-STR.DAT, not \"Press Any Key\"\n" + nothing}},
      {"no item 81",
       {Po("msgctxt \"81 X\"\nmsgid \"a\"\nmsgstr \"\"\n"), false},
       {ExitFound, "po:6:1: no item 81; the items are 1 to 80\n" + nothing}},
      {"no msgctxt",
       {Po("msgid \"a\"\nmsgstr \"b\"\n"), false},
       {ExitFound, "po:6:1: an entry without msgctxt: each prompt's msgctxt is its item number\n" + nothing}},
      {"an unclosed string",
       {Po("msgctxt \"1 Press Enter to go on\"\nmsgid \"a\nmsgstr \"\"\n"), false},
       {ExitFound, "po:7:7: the closing quote is missing\n" + nothing}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board board;
    WriteFile(board / "po", c.Input.Po);
    std::vector<std::string> args = {"import", "po"};
    if (c.Input.Strict) args.push_back("--strict");
    const RunResult r = board.Run(args);
    EXPECT_EQ(r.Code, c.Want.Code) << r.Err;
    EXPECT_EQ(r.Err, c.Want.Err);
    // Nothing written on an error.
    if (c.Want.Code != ExitOk) {
      // The board started from the defaults, so equality with them means it was left alone. The
      // backup appears when an import saves, so its absence shows that no save was begun.
      EXPECT_EQ(board.Strings(), DefaultStrings());
      EXPECT_FALSE(std::filesystem::exists(board / "STRINGS.BAK"));
    }
  }
}

// Import goes on after an error, within an entry as well as from one entry to the next, and caps
// what it prints: 27 errors are found, 20 are printed and the remaining 7 are counted.
TEST(ImportPo, EveryErrorOfEveryEntryInOneRunTwentyOfAKind) {
  Board board;
  // Item 1's entry has a wrong name and a character without a byte; then 25 entries of no item.
  std::string entries = "msgctxt \"1 Press Any Key\"\nmsgid \"|07Press |15ENTER|07 to continue|**\"\nmsgstr \"5 \xE2\x82\xAC|**\"\n";
  for (int k = 0; k < 25; ++k) entries += "\nmsgctxt \"" + std::to_string(90 + k) + "\"\nmsgid \"a\"\nmsgstr \"\"\n";
  WriteFile(board / "po", Po(entries));
  const RunResult r = board.Run({"import", "po"});
  EXPECT_EQ(r.Code, ExitFound);
  const std::vector<std::string> lines = Lines(r.Err);
  // Twenty errors, the line that counts the rest, and the closing line.
  ASSERT_EQ(lines.size(), 22u) << r.Err;
  EXPECT_EQ(lines[0], "po:6:1: item 1 is \"Press Enter to go on\" in VLM-STR.DAT, not \"Press Any Key\"");
  // Column 11 because the opening quote is column 8, followed by the 5 and a blank; the character
  // is counted from there as the third.
  EXPECT_EQ(lines[1], "po:8:11: the character U+20AC has no code page 437 byte");
  EXPECT_EQ(lines[2], "po:10:1: no item 90; the items are 1 to 80");
  EXPECT_EQ(lines[19], "po:78:1: no item 107; the items are 1 to 80");
  EXPECT_EQ(lines[20], "... and 7 more errors (--all lists them all)");
  EXPECT_EQ(lines[21], "vlmstr: po: nothing imported");
  EXPECT_EQ(board.Strings(), DefaultStrings());
}

// The same reference is given as text, as PO and as a STRINGS.DAT, and all must lead to the same
// findings. A lost end code or a surplus placeholder is an error, a different number of line
// breaks only a warning.
TEST(CheckLike, CodesAgainstTheReference) {
  // Item 1 lost its end code, item 4 has |~1 twice where the reference has it once.
  const std::string board = WithSlot(WithSlot(DefaultStrings(), 0, "|07Weiter"), 3, "|~1 |~1");
  // Only items 1 and 4 are listed, and no finding is expected for the items the reference leaves
  // out.
  const std::string refText = "# a text export\n" + Line1("|07Press|**") +
                              "\n 4 Ratio out of balance              \"|~1 of |08ratio|CR\"\n";
  struct In {
    std::string Like;  // the option as given (a blank parts two words)
    std::string Ref;   // the file ref's bytes, when not empty
  };
  struct Want {
    int Code;
    std::string Out;
  };
  // Both msgstr are empty, so the msgids serve as the reference prompts.
  const std::string refPo =
      Po(Entry1("") + "\nmsgctxt \"4 Ratio out of balance\"\nmsgid \"|~1 of |08ratio|CR\"\nmsgstr \"\"\n");
  // The column is that of the first placeholder too many. In "|~1 |~1" the second begins at column
  // 5; against the built-in default, which has none, the first at column 1 is already too many.
  const std::string listed =
      "STRINGS.DAT: item 1 \"Press Enter to go on\": error: the end code |** of ref is missing\n"
      "STRINGS.DAT: item 4 \"Ratio out of balance\", column 5: error: |~1 appears twice; ref has it once\n"
      "STRINGS.DAT: item 4 \"Ratio out of balance\": warning: 0 line breaks (|CR) where ref has 1\n"
      "2 errors, 1 warning\n";
  const TableCase<In, Want> cases[] = {
      {"the built-in defaults",
       {"--like", ""},
       {ExitFound, "STRINGS.DAT: item 1 \"Press Enter to go on\": error: the end code |** of the built-in default is "
                   "missing\n"
                   "STRINGS.DAT: item 4 \"Ratio out of balance\", column 1: error: |~1 appears twice; the built-in "
                   "default does not have it\n"
                   "2 errors, 0 warnings\n"}},
      {"a text export", {"--like=ref", refText}, {ExitFound, listed}},
      {"its file as the next word", {"--like ref", refText}, {ExitFound, listed}},
      {"a PO file", {"--like=ref", refPo}, {ExitFound, listed}},
      {"a STRINGS.DAT",
       {"--like=ref", WithSlot(WithSlot(DefaultStrings(), 0, "|07x|**"), 3, "|~1 of |08ratio|CR")},
       {ExitFound, listed}},
      {"itself", {"--like=ref", board}, {ExitOk, "0 errors, 0 warnings\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board b;
    // In this test board is the bytes of a STRINGS.DAT, and b is the Board they are put into.
    b.SetStrings(board);
    if (!c.Input.Ref.empty()) WriteFile(b / "ref", c.Input.Ref);
    std::vector<std::string> args{"check"};
    // Splits the option at its blanks. "--like ref" has 10 characters: the first blank, at 6,
    // gives "--like"; from 7 no blank is found, so min puts the end at 10 and gives "ref"; at is
    // then 11 and the loop ends.
    for (size_t at = 0, blank; at <= c.Input.Like.size(); at = blank + 1) {
      blank = std::min(c.Input.Like.find(' ', at), c.Input.Like.size());
      args.push_back(c.Input.Like.substr(at, blank - at));
    }
    const RunResult r = b.Run(args);
    EXPECT_EQ(r.Code, c.Want.Code) << r.Err;
    EXPECT_EQ(r.Out, c.Want.Out);
  }
  // A PO reference is its translations: the codes they lost against their msgids are not
  // this check's business, and the board that keeps them passes.
  {
    Board b;
    b.SetStrings(WithSlot(DefaultStrings(), 0, "|07Weiter"));
    WriteFile(b / "ref", Po(Entry1("|07Weiter")));
    const RunResult r = b.Run({"check", "--like=ref"});
    EXPECT_EQ(r.Code, ExitOk);
    EXPECT_EQ(r.Out, "0 errors, 0 warnings\n");
    // Importing this file would warn about the lost end code; used as a reference it must stay
    // silent.
    EXPECT_EQ(r.Err, "");
  }
  // Without --like none of it is looked at.
  Board b;
  b.SetStrings(board);
  const RunResult plain = b.Run({"check"});
  EXPECT_EQ(plain.Code, ExitOk) << plain.Out;
  EXPECT_EQ(plain.Out, "0 errors, 0 warnings\n");
}

// A bad reference exits with ExitFileError, not ExitFound, so that a script can tell it from
// problems found in the board's prompts.
TEST(CheckLike, ReferencesItCannotUse) {
  const TableCase<std::string, std::string> cases[] = {
      {"a text with a bad line", "1 Press Enter to go on \"a\nrubbish\n", "ref:2:1: expected an item number"},
      {"a PO file with an error", Po("msgctxt \"90 X\"\nmsgid \"a\"\nmsgstr \"\"\n"), "ref:6:1: no item 90"},
      {"a STRINGS.DAT of another version", std::string("\x81\x9A\x99\x99\x99\x19") + DefaultStrings().substr(6),
       "vlmstr: ref: cannot be used as the reference: version 1.2000000000E+00, not the current 1.3000000000E+00\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    Board b;
    WriteFile(b / "ref", c.Input);
    const RunResult r = b.Run({"check", "--like=ref"});
    EXPECT_EQ(r.Code, ExitFileError);
    EXPECT_NE(r.Err.find(c.Want), std::string::npos) << r.Err;
    // Whatever the cause, the closing message names the file as unusable. A file that cannot be
    // opened, below, gets just the system's message.
    EXPECT_NE(r.Err.find("vlmstr: ref: cannot be used as the reference"), std::string::npos) << r.Err;
  }
  Board b;
  const RunResult missing = b.Run({"check", "--like=none"});
  EXPECT_EQ(missing.Code, ExitFileError);
  EXPECT_EQ(missing.Err, "vlmstr: none: No such file or directory\n");
}

// --check compares a file with what export would write now. It exits with ExitOk when they agree,
// with ExitFound when the file is stale or of the other kind, and with ExitFileError when it
// cannot be read.
TEST(ExportCheck, ExactlyWhatExportWrites) {
  Board board;
  ASSERT_EQ(board.Run({"export", "prompts.txt"}).Code, ExitOk);
  ASSERT_EQ(board.Run({"export", "--po", "prompts.po"}).Code, ExitOk);
  EXPECT_EQ(board.Run({"export", "--check", "prompts.txt"}).Code, ExitOk);
  EXPECT_EQ(board.Run({"export", "--po", "--check", "prompts.po"}).Code, ExitOk);

  // The board changes item 2; the committed exports are then stale.
  board.SetStrings(WithSlot(DefaultStrings(), 1, "File?|**"));
  const RunResult text = board.Run({"export", "--check", "prompts.txt"});
  EXPECT_EQ(text.Code, ExitFound);
  EXPECT_EQ(text.Out,
            "prompts.txt:3: item 2 (File to view) differs\n"
            "prompts.txt: not what export writes now (1 item differs); vlmstr export writes it anew\n");
  const RunResult po = board.Run({"export", "--po", "--check", "prompts.po"});
  EXPECT_EQ(po.Code, ExitFound);
  EXPECT_NE(po.Out.find("prompts.po:24: item 2 (File to view) differs: its msgstr\n"), std::string::npos) << po.Out;
  // A file that lost a line, and one that cannot be read.
  WriteFile(board / "short.txt", ReadFile(board / "prompts.txt").substr(0, 200));
  // The first 200 bytes hold only the first few items. A missing item has no line in the file, so
  // a dash stands where the line number would be.
  const RunResult cut = board.Run({"export", "--check", "short.txt"});
  EXPECT_EQ(cut.Code, ExitFound);
  EXPECT_NE(cut.Out.find("short.txt:-: item 80 (File to edit) is missing\n"), std::string::npos) << cut.Out;
  EXPECT_EQ(board.Run({"export", "--check", "none.txt"}).Code, ExitFileError);
  // A file of the other kind is named as such, not as 80 items missing.
  const struct {
    std::vector<std::string> Args;
    std::string Out;
  } kinds[] = {
      {{"export", "--check", "prompts.po"},
       "prompts.po: a PO file, not the text export; vlmstr export --po --check compares it\n"},
      {{"export", "--po", "--check", "prompts.txt"},
       "prompts.txt: the text export, not a PO file; vlmstr export --check compares it\n"},
  };
  // Item 2 is still changed on the board, so both files are stale as well; the whole output must
  // nevertheless be the one line about the kind.
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Args.back());
    const RunResult r = board.Run(k.Args);
    EXPECT_EQ(r.Code, ExitFound);
    EXPECT_EQ(r.Out, k.Out);
  }
  // --check takes a single file.
  EXPECT_EQ(board.Run({"export", "--check", "a.txt", "b.txt"}).Code, ExitUsage);
}

// What export --check --po passes and names: entries and header fields, not bytes.
TEST(ExportCheck, PoFilesAreComparedEntryByEntryAndHeaderFieldByField) {
  Board board;
  board.SetStrings(WithSlot(DefaultStrings(), 0, "|07Weiter|**"));
  ASSERT_EQ(board.Run({"export", "--po", "--language=de", "de.po"}).Code, ExitOk);
  const std::string exported = ReadFile(board / "de.po");
  // Each variant starts from the untouched export and differs from it in one replacement, made at
  // the first match.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = exported;
    const size_t at = s.find(from);
    // ASSERT_NE cannot be used in a lambda that returns a value. Without this check, a change in
    // export's layout would leave the text unreplaced, and the cases that expect ExitOk would pass
    // without testing anything.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  struct Want {
    int Code;
    std::string Out;
  };
  const std::string stale = "de.po: not what export writes now (1 item differs); vlmstr export --po writes it anew\n";
  const TableCase<std::string, Want> cases[] = {
      {"as written", exported, {ExitOk, ""}},
      {"a header field a tool added", replaced("\"MIME-Version: 1.0\\n\"\n", "\"MIME-Version: 1.0\\n\"\n\"X-Generator: x\\n\"\n"),
       {ExitOk, ""}},
      {"the charset in lower case, as Babel writes it", replaced("charset=UTF-8", "charset=utf-8"), {ExitOk, ""}},
      {"wrapped anew",
       replaced("msgstr \"|07Weiter|**\"\n", "msgstr \"\"\n\"|07Wei\"\n\"ter|**\"\n") , {ExitOk, ""}},
      {"entries in another order",
       replaced("#. item 1: Press Enter to go on\n#. Pause prompt: asks the caller to press ENTER to continue\n"
                "#: VLM-STR.DAT:1\n#, max-length:80, placeholders:\"|**\"\nmsgctxt \"1\"\nmsgid \"|07Press |15ENTER|07 "
                "to continue|**\"\nmsgstr \"|07Weiter|**\"\n\n",
                "") + "\nmsgctxt \"1\"\nmsgid \"|07Press |15ENTER|07 to continue|**\"\nmsgstr \"|07Weiter|**\"\n",
       {ExitOk, ""}},
      {"another translation", replaced("msgstr \"|07Weiter|**\"", "msgstr \"|07Los|**\""),
       {ExitFound, "de.po:17: item 1 (Press Enter to go on) differs: its msgstr\n" + stale}},
      {"marked fuzzy", replaced("#, max-length:80, placeholders:\"|**\"\nmsgctxt \"1\"", "#, fuzzy\nmsgctxt \"1\""),
       {ExitFound, "de.po:17: item 1 (Press Enter to go on) differs: its fuzzy flag\n" + stale}},
      {"the name in the msgctxt, as written before", replaced("msgctxt \"1\"", "msgctxt \"1 Press Enter to go on\""),
       {ExitFound, "de.po:17: item 1 (Press Enter to go on) differs: its msgctxt\n" + stale}},
      {"another language", replaced("Language: de", "Language: fr"),
       {ExitFound, "de.po: the header's Language: is \"fr\"; export writes \"de\"\n"
                   "de.po: not what export writes now; vlmstr export --po writes it anew\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // Checking does not change the board, so one Board serves all cases and only de.po is
    // replaced.
    WriteFile(board / "de.po", c.Input);
    const RunResult r = board.Run({"export", "--po", "--language=de", "--check=de.po"});
    EXPECT_EQ(r.Code, c.Want.Code) << r.Err;
    EXPECT_EQ(r.Out, c.Want.Out);
  }
  // What msgcat makes of it, however wrapped and sorted, passes.
  if (!std::filesystem::exists("/usr/bin/msgcat")) GTEST_SKIP() << "msgcat is missing (Debian package gettext)";
  // The last case left a file whose language is fr; msgcat must start from the real export or the
  // checks below would fail on the header.
  WriteFile(board / "de.po", exported);
  // The first element spells out its type so that the bare list after it can be converted to the
  // same one. The two runs cover strings broken at a narrow width, and unbroken strings with the
  // entries sorted.
  for (const std::vector<std::string>& how : {std::vector<std::string>{"--width=20"}, {"--no-wrap", "--sort-output"}}) {
    std::vector<std::string> args = how;
    args.insert(args.end(), {"-o", "cat.po", "de.po"});
    // Cwd makes cat.po and de.po names in the board's directory, where the check then looks for
    // cat.po.
    ASSERT_EQ(RunProgram("/usr/bin/msgcat", args, {.Cwd = board.Path}).Code, 0);
    const RunResult r = board.Run({"export", "--po", "--language=de", "--check=cat.po"});
    EXPECT_EQ(r.Code, ExitOk) << r.Out;
  }
}

}  // namespace
