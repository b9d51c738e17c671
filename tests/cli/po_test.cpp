// The PO writer and reader: the escapes as written, every byte there and back, what the
// reader takes and what it names as broken (line and column), the items' checks, and
// gettext's own tools as the judge of the files written.
#include "cli/po.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/boardfiles.h"
#include "cli/poimport.h"
#include "data/itemdefs.h"
#include "data/strings_file.h"
#include "tests/cli/po_messages.h"
#include "tests/support/table_case.h"

namespace {

// Renders each finding through PoFindingLine under the fixed name f.po, so that one comparison of
// strings checks line, column, the warning mark, the wording and the order of the findings.
std::vector<std::string> FindingsOf(const std::vector<PoFinding>& findings) {
  std::vector<std::string> out;
  for (const PoFinding& f : findings) out.push_back(PoFindingLine("f.po", f));
  return out;
}

// ---- writing ----

using QuoteCase = TableCase<std::string, std::string>;

// Inputs are code page 437 bytes and the wanted texts are UTF-8 with the surrounding quotes: the
// byte FE comes out as the three bytes E2 96 A0. Where a letter from a to f follows a hex escape
// the literal is split in two, since C++ would otherwise read \x07d as the single character 7D.
TEST(PoWriter, QuotesGlyphsAndEscapesAsGettextReadsThem) {
  const QuoteCase cases[] = {
      {"codes as they are", "|07Press |15ENTER|07 to continue|**", "\"|07Press |15ENTER|07 to continue|**\""},
      {"glyphs", "\xFE Scanning \xB3", "\"\xE2\x96\xA0 Scanning \xE2\x94\x82\""},
      {"249, 250 and 255 as glyphs", "\xF9\xFA\xFF", "\"\xE2\x88\x99\xC2\xB7\xC2\xA0\""},
      {"quote and backslash", "say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {"line feed, carriage return and tab escaped", "a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
      {"every other control byte raw", "\x1B[0m\x7F\x01\x18\x07" "d\a\b\f\v", "\"\x1B[0m\x7F\x01\x18\x07" "d\a\b\f\v\""},
      {"blanks around kept", "  x  ", "\"  x  \""},
      {"empty", "", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    EXPECT_EQ(PoQuoted(c.Input), c.Want);
  }
}

// One entry of msgid id and msgstr str, without a context, read back.
PoFile ReadOne(const std::string& id, const std::string& str) {
  // Both callers expect the context "1 x" in the message read back. Having one also keeps the
  // entry from counting as a header, which is an entry with an empty msgid and no context.
  PoMessage m{};
  m.Id = id;
  m.Str = str;
  m.HasContext = true;
  m.Context = "1 x";
  std::string text = PoHeaderText({});
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so work only
  // in functions that return void.
  EXPECT_TRUE(AppendPoEntry(text, m, {}));
  return ReadPo(text);
}

// Single bytes show which one fails; the joined string then tests them as neighbours, where an
// escape could swallow or change what follows it.
TEST(PoWriter, EveryByteButNulAndEotRoundTripsAloneAndTogether) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b == 4) continue;  // gettext's context separator
    // The count and character constructor is needed for a string of one arbitrary byte; the cast
    // gives bytes above 127 their place in a char.
    const std::string one(1, static_cast<char>(b));
    const PoFile po = ReadOne("id", one);
    EXPECT_EQ(FindingsOf(po.Findings), std::vector<std::string>{}) << "byte " << b;
    EXPECT_EQ(MessagesOf(po), (std::vector<Msg>{{"1 x", "id", one}})) << "byte " << b;
    all += one;
  }
  // 254 bytes in ascending order, as msgid and as msgstr, so both fields go through the same
  // conversion.
  const PoFile po = ReadOne(all, all);
  EXPECT_EQ(MessagesOf(po), (std::vector<Msg>{{"1 x", all, all}}));
  // The only escapes in the file are the five that every PO reader reads alike.
  std::string text = PoHeaderText({});
  // Filled by position: the context flag, the context, the msgid and the msgstr, then three
  // members left empty. A new or moved member of PoMessage has to be followed here.
  PoMessage m{true, "1 x", all, all, {}, {}, {}};
  ASSERT_TRUE(AppendPoEntry(text, m, {}));
  // Steps by two to pass over the whole escape. A backslash is written as two; a step of one would
  // take the second for the start of another escape and check the character after it. Should a
  // lone backslash end the text, text[at + 1] is the terminating NUL, which is not among the five,
  // and the check fails.
  for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2))
    EXPECT_NE(std::string_view("nrt\\\"").find(text[at + 1]), std::string_view::npos) << text.substr(at, 4);
  // The reader takes a lone CR for a line end, so a raw one inside a string would break the line;
  // byte 13 has to appear as \r.
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// Two items that take different ways through the writer. Item 1 has a help line and a board prompt
// that differs from the source, so its msgstr is filled. Item 53 has no help and a prompt equal to
// its source, so it gets one comment line less and an empty msgstr. The blanks around both names
// are there to be trimmed in the comment.
std::vector<PoItem> TwoItems() {
  // The order is number, name, help, line in VLM-STR.DAT, source prompt, board prompt. The byte 81
  // is the u umlaut of code page 437 and is written as C3 BC.
  return {{1, "Press Enter ", "Shown when the board waits", 1, "|07Press |15ENTER|**", "|07Dr\x81" "cke |15ENTER|**"},
          {53, " Scanning area", "", 157, "\xFE Scanning |~1|CR", "\xFE Scanning |~1|CR"}};
}

// Compares the whole file, so any change to the wording, the order of the header fields or the
// blank lines has to be made here too. The placeholders flag lists |** and |~1 but leaves out |07,
// |15 and |CR.
TEST(PoWriter, WritesTheHeaderAndEachItemWithItsHelpReferenceAndContext) {
  std::string out, error;
  // The third argument selects a template; false writes the board's prompts as msgstr.
  ASSERT_TRUE(WritePo({"de", PoDefaultsSource}, TwoItems(), false, out, error)) << error;
  EXPECT_EQ(out,
            "# The prompts of a VELMORAN board for translation: msgctxt is the item number,\n"
            "# msgid the source prompt, msgstr the board's (empty where it is the source).\n"
            "# vlmstr import reads it back.\n"
            "msgid \"\"\n"
            "msgstr \"\"\n"
            "\"Project-Id-Version: VELMORAN prompts\\n\"\n"
            "\"MIME-Version: 1.0\\n\"\n"
            "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
            "\"Content-Transfer-Encoding: 8bit\\n\"\n"
            "\"Language: de\\n\"\n"
            "\"X-Vlmstr-Source: built-in defaults\\n\"\n"
            "\n"
            "#. item 1: Press Enter\n"
            "#. Shown when the board waits\n"
            "#: VLM-STR.DAT:1\n"
            "#, max-length:80, placeholders:\"|**\"\n"
            "msgctxt \"1\"\n"
            "msgid \"|07Press |15ENTER|**\"\n"
            "msgstr \"|07Dr\xC3\xBC" "cke |15ENTER|**\"\n"
            "\n"
            "#. item 53: Scanning area\n"
            "#: VLM-STR.DAT:157\n"
            "#, max-length:80, placeholders:\"|~1\"\n"
            "msgctxt \"53\"\n"
            "msgid \"\xE2\x96\xA0 Scanning |~1|CR\"\n"
            "msgstr \"\"\n");

  // A template: every msgstr empty, the fields a translation fills in as placeholders, the
  // other file named.
  ASSERT_TRUE(WritePo({"", PoFileSource("old/STRINGS.DAT")}, TwoItems(), true, out, error)) << error;
  // One search string over five neighbouring lines pins their order as well: the placeholder
  // fields stand between the encoding and the language, and a language that is not given still
  // gets its empty field.
  EXPECT_NE(out.find("\"Content-Transfer-Encoding: 8bit\\n\"\n\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
                     "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
                     "\"Language: \\n\"\n"),
            std::string::npos)
      << out;
  // PoFileSource puts "file " before the path, which tells such a source from the built-in
  // defaults when the header is read again.
  EXPECT_NE(out.find("\"X-Vlmstr-Source: file old/STRINGS.DAT\\n\"\n"), std::string::npos);
  // Item 1 does have a translation on the board, so the empty msgstr shows that the template drops
  // it.
  EXPECT_NE(out.find("msgid \"|07Press |15ENTER|**\"\nmsgstr \"\"\n"), std::string::npos);
}

// A line end passed through raw would end the comment, and the rest of the name would be read as
// PO syntax.
TEST(PoWriter, NamesAndHelpLinesOfAnyBytesStayOneCommentLineEach) {
  std::vector<PoItem> items = TwoItems();
  // Keeps item 1 alone, so the text searched for below can come from one entry only.
  items.resize(1);
  // The length of 8 is given because the literal holds a NUL; without it the string would stop
  // after the c.
  items[0].Name = items[0].Help = std::string("a\nb\rc\0d\x1B", 8);
  std::string out, error;
  ASSERT_TRUE(WritePo({}, items, false, out, error)) << error;
  // Control bytes are shown as their code page 437 glyphs: line feed, carriage return and ESC
  // become three-byte characters, and NUL becomes a blank.
  const std::string shown = "a\xE2\x97\x99" "b\xE2\x99\xAA" "c d\xE2\x86\x90\n";
  // The search runs from the line end before the name to the reference line after the help, so an
  // additional line in between would make it fail.
  EXPECT_NE(out.find("\n#. item 1: " + shown + "#. " + shown + "#: "), std::string::npos) << out;
}

using RefusalCase = TableCase<PoItem, std::string>;

// Each refusal is a case where the file would read back as something else. An empty prompt whose
// source is "src" would be written as an empty msgstr, which stands for the msgid, and import
// would set "src".
TEST(PoWriter, RefusesWhatPoCannotCarryNamingTheItem) {
  const RefusalCase cases[] = {
      {"NUL in the prompt", {7, "Item 7", "", 19, "src", std::string("a\0b", 3)},
       "item 7 (Item 7): its prompt holds a NUL byte, which PO cannot carry"},
      {"NUL in the source", {8, "Item 8", "", 22, std::string("\0", 1), "x"},
       "item 8 (Item 8): its source prompt holds a NUL byte, which PO cannot carry"},
      {"EOT in the prompt", {7, "Item 7", "", 19, "src", "a\x04" "b"},
       "item 7 (Item 7): its prompt holds the byte 4 (EOT), gettext's context separator, which PO cannot carry"},
      {"an empty prompt of a source that is not", {10, "Item 10", "", 28, "src", ""},
       "item 10 (Item 10): an empty prompt cannot be carried by PO, where an empty msgstr means the msgid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    // A marker text, to show that a refused write leaves the caller's string as it was and does
    // not hand back half a file.
    std::string out = "untouched", error;
    EXPECT_FALSE(WritePo({}, {c.Input}, false, out, error));
    EXPECT_EQ(error, c.Want);
    EXPECT_EQ(out, "untouched");
  }
  // A template does not carry the board's prompts, and an empty prompt of an empty source is untranslated.
  std::string out, error;
  // The same prompt with a NUL is refused in the table above; here the template flag is true, and
  // the prompt is never written.
  EXPECT_TRUE(WritePo({}, {{7, "Item 7", "", 19, "src", std::string("a\0b", 3)}}, true, out, error)) << error;
  EXPECT_TRUE(WritePo({}, {{10, "Item 10", "", 28, "src", ""}}, true, out, error)) << error;
  // With source and prompt both empty, the empty msgstr stands for an empty msgid, so nothing is
  // lost even outside a template.
  EXPECT_TRUE(WritePo({}, {{10, "Item 10", "", 28, "", ""}}, false, out, error)) << error;
}

TEST(PoWriter, HeaderValuesFromOutsideAreMadeSafe) {
  // The line feed and the byte FF, which is not valid UTF-8, each become a question mark, while
  // the valid pair C3 A9 is kept. A raw line feed would otherwise split the header field.
  EXPECT_EQ(PoFileSource("a\nb\xFF" "c\xC3\xA9.DAT"), "file a?b?c\xC3\xA9.DAT");
  for (const char* good : {"de", "pt_BR", "sr@latin", "zh-Hant", "de.UTF-8"}) EXPECT_TRUE(PoLanguageValid(good)) << good;
  // The language goes into a quoted header line, so line feeds, quotes, blanks and slashes are
  // refused, and so are an empty name and one of 33 characters.
  const std::vector<std::string> bad = {"", "de\n", "de fr", "de\"", "de/x", std::string(33, 'a')};
  for (const std::string& b : bad) EXPECT_FALSE(PoLanguageValid(b)) << b;
}

// ---- reading ----

struct ReadWant {
  // Compared as a vector, so the order in the file counts. Entries left out, such as fuzzy or
  // broken ones, must be absent here.
  std::vector<Msg> Messages;
  std::vector<std::string> Findings;  // as PoFindingLine writes them for "f.po"
};
using ReadCase = TableCase<std::string, ReadWant>;

TEST(PoReader, TakesWhatGettextWritesBack) {
  // Octal escapes stop after three digits, so \0101 is the byte 8 followed by the character 1. Hex
  // escapes do not stop: \x07d is the byte 7D, a closing brace. Greek beta is taken for the byte
  // E1, although the writer puts a sharp s there.
  const ReadCase cases[] = {
      {"one line each", "msgctxt \"1 A\"\nmsgid \"a\"\nmsgstr \"b\"\n", {{{"1 A", "a", "b"}}, {}}},
      {"wrapped anywhere, empty first line",
       "msgctxt \"1 \"\n\"A\"\nmsgid \"\"\n\"|07Pre\"\n  \"ss|**\"\nmsgstr \"\"\n\"x\" \"y\"\n",
       {{{"1 A", "|07Press|**", "xy"}}, {}}},
      {"CR line ends alone", "# c\rmsgctxt \"1 A\"\rmsgid \"a\"\r\"b\"\rmsgstr \"c\"\r", {{{"1 A", "ab", "c"}}, {}}},
      {"CR LF line ends and a byte order mark", "\xEF\xBB\xBFmsgid \"a\"\r\nmsgstr \"b\"\r\n", {{{"-", "a", "b"}}, {}}},
      {"every C escape", "msgid \"\\a\\b\\f\\n\\r\\t\\v\\\\\\\"\"\nmsgstr \"\\7\\07\\007\\x1b\\x1B\\0101\"\n",
       {{{"-", "\a\b\f\n\r\t\v\\\"", "\x07\x07\x07\x1B\x1B\b1"}}, {}}},
      {"a hex escape takes every hex digit after it", "msgid \"\\x07d\"\nmsgstr \"\"\n", {{{"-", "}", ""}}, {}}},
      {"raw control bytes, as msgcat writes them", "msgid \"a\x01\x1B\x7F\"\nmsgstr \"\"\n",
       {{{"-", "a\x01\x1B\x7F", ""}}, {}}},
      {"glyphs and Greek letters typed for them", "msgid \"\xE2\x96\xA0\xCE\xB2\xC2\xA0\"\nmsgstr \"\"\n",
       {{{"-", "\xFE\xE1\xFF", ""}}, {}}},
      {"comments, previous strings and obsolete entries ignored",
       "# translator\n#. extracted\n#: ref:1\n#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
       "#, fuzzy\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n\nmsgid \"c\"\nmsgstr \"d\"\n",
       {{{"-", "a", "b"}, {"-", "c", "d"}}, {}}},
      {"fuzzy entries left out with a warning",
       "#, c-format, fuzzy\nmsgctxt \"2 B\"\nmsgid \"a\"\nmsgstr \"b\"\n\n#, no-wrap\nmsgid \"c\"\nmsgstr \"d\"\n",
       {{{"-", "c", "d"}}, {"f.po:2:1: warning: a fuzzy entry is left out, as msgfmt leaves it out"}}},
      {"a fuzzy flag on a CR LF line", "#, fuzzy\r\nmsgid \"a\"\r\nmsgstr \"b\"\r\n",
       {{}, {"f.po:2:1: warning: a fuzzy entry is left out, as msgfmt leaves it out"}}},
      {"an empty msgid with a context is no header", "msgctxt \"3\"\nmsgid \"\"\nmsgstr \"x\"\n", {{{"3", "", "x"}}, {}}},
      {"keywords and strings on one line", "msgid \"a\" \"b\" msgstr \"c\"", {{{"-", "ab", "c"}}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const PoFile po = ReadPo(c.Input);
    EXPECT_EQ(MessagesOf(po), c.Want.Messages);
    EXPECT_EQ(FindingsOf(po.Findings), c.Want.Findings);
  }
}

// A broken entry is lost as a whole, but reading goes on at the next one: after the unknown
// keyword msgtxt its string "c" brings no second finding, and entry "d" is read. A foreign charset
// is the exception, where no message is returned at all.
TEST(PoReader, NamesEachFaultAtItsLineAndColumn) {
  // Columns count characters and not bytes. In the unknown escape case the quote is column 8, the
  // square of three bytes is column 9 and the backslash is column 10. Duplicates are compared
  // after conversion to code page 437, so beta and sharp s, both E1, make the same msgid, and the
  // first entry is the one kept.
  const ReadCase cases[] = {
      {"closing quote missing", "msgid \"a\"\nmsgstr \"b\n", {{}, {"f.po:2:8: the closing quote is missing"}}},
      {"unknown escape", "msgid \"a\"\nmsgstr \"\xE2\x96\xA0\\q\"\n",
       {{}, {"f.po:2:10: unknown escape \\q (the escapes are those of C: \\n, \\\", \\\\, \\033 ...)"}}},
      {"hex escape running on", "msgid \"a\"\nmsgstr \"\\x07df\"\n",
       {{}, {"f.po:2:9: a hexadecimal escape above \\xFF: it takes every hex digit after it (write \\033 and the like)"}}},
      {"\\x without digits", "msgid \"a\\xg\"\nmsgstr \"\"\n", {{}, {"f.po:1:9: \\x without a hexadecimal digit"}}},
      {"octal above 255", "msgid \"\\777\"\nmsgstr \"\"\n", {{}, {"f.po:1:8: an octal escape above \\377"}}},
      {"backslash at the end", "msgid \"a\\\nmsgstr \"\"\n",
       {{}, {"f.po:1:7: the closing quote is missing", "f.po:1:9: a backslash at the end of the line (write \\\\ for a backslash)"}}},
      {"NUL", "msgid \"a\"\nmsgstr \"x\\0\"\n", {{}, {"f.po:2:10: a NUL byte: a prompt cannot hold one"}}},
      {"EOT", "msgid \"a\\004\"\nmsgstr \"\"\n",
       {{}, {"f.po:1:9: the byte 4 (EOT): gettext's tools take it for the context separator"}}},
      {"not UTF-8", "msgid \"a\"\nmsgstr \"x\xC3(\"\n", {{}, {"f.po:2:10: not UTF-8 text"}}},
      {"no code page 437 byte", "msgid \"\xE2\x82\xAC\"\nmsgstr \"\"\n",
       {{}, {"f.po:1:8: the character U+20AC has no code page 437 byte"}}},
      {"msgid without msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n",
       {{{"-", "b", "c"}}, {"f.po:3:1: msgid before the msgstr of the entry on line 1"}}},
      {"msgid without msgstr at the end", "msgid \"a\"\n", {{}, {"f.po:1:1: msgid without msgstr"}}},
      {"keyword without its string", "msgid\nmsgstr \"c\"\n", {{}, {"f.po:1:1: a keyword without its string in double quotes"}}},
      {"string outside an entry", "\"a\"\nmsgid \"b\"\nmsgstr \"c\"\n",
       {{{"-", "b", "c"}}, {"f.po:1:1: a string outside an entry (a msgid, msgstr or msgctxt goes before it)"}}},
      {"unknown keyword, then the next entry", "msgid \"a\"\nmsgtxt \"b\"\n\"c\"\nmsgid \"d\"\nmsgstr \"e\"\n",
       {{{"-", "d", "e"}}, {"f.po:2:1: unknown keyword msgtxt (the keywords are msgctxt, msgid and msgstr)"}}},
      {"the text format is no PO", " 1 Name  \"|07Hi\"\n",
       {{}, {"f.po:1:2: unexpected \"1\" (strings go in double quotes)"}}},
      {"a broken msgctxt loses its entry, no more", "msgctxt \"1 \\q\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       {{}, {"f.po:1:12: unknown escape \\q (the escapes are those of C: \\n, \\\", \\\\, \\033 ...)"}}},
      {"msgstr first", "msgstr \"a\"\n", {{}, {"f.po:1:1: msgstr out of place: it follows a msgid"}}},
      {"plural forms", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"bs\"\n",
       {{}, {"f.po:1:1: an entry with plural forms: a prompt has none"}}},
      {"the same entry twice", "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"c\"\n",
       {{{"1", "a", "b"}}, {"f.po:4:1: a second entry with this msgctxt and msgid (the first is on line 1)"}}},
      {"the same entry written two ways", "msgid \"\xCE\xB2\"\nmsgstr \"a\"\nmsgid \"\xC3\x9F\"\nmsgstr \"b\"\n",
       {{{"-", "\xE1", "a"}}, {"f.po:3:1: a second entry with this msgctxt and msgid (the first is on line 1)"}}},
      {"two headers", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"\"\nmsgstr \"\"\n",
       {{}, {"f.po:4:1: a second header (the first is on line 1)"}}},
      {"a domain line", "domain \"x\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       {{{"-", "a", "b"}}, {"f.po:1:1: a domain line: one PO file holds one domain here"}}},
      {"another charset", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
       {{}, {"f.po:1:1: the file is in charset ISO-8859-1; only UTF-8 is read (msgconv --to-code=UTF-8 converts it)"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const PoFile po = ReadPo(c.Input);
    EXPECT_EQ(MessagesOf(po), c.Want.Messages);
    EXPECT_EQ(FindingsOf(po.Findings), c.Want.Findings);
    // Every case in this table holds at least one error, not just warnings.
    EXPECT_TRUE(PoHasErrors(po));
  }
}

TEST(PoReader, KeepsAThousandFindingsOfAKindAndCountsTheRest) {
  std::string text;
  // Each round adds one error, the unknown escape, and one warning, the fuzzy entry. The number in
  // the msgids keeps them apart, so findings about duplicate entries cannot disturb the counts.
  for (int k = 0; k < 1500; ++k) text += "msgid \"\\q" + std::to_string(k) + "\"\nmsgstr \"\"\n#, fuzzy\nmsgid \"f" + std::to_string(k) + "\"\nmsgstr \"\"\n";
  const PoFile po = ReadPo(text);
  // 1500 of each kind, capped at 1000 each, leaves 2000 kept and 500 of each merely counted. The
  // cap is per kind, so a flood of warnings cannot push out the errors. ASSERT, because front()
  // below needs a finding.
  ASSERT_EQ(po.Findings.size(), 2000u);
  EXPECT_EQ(po.MoreErrors, 500);
  EXPECT_EQ(po.MoreWarnings, 500);
  EXPECT_EQ(PoFindingLine("f.po", po.Findings.front()),
            "f.po:1:8: unknown escape \\q (the escapes are those of C: \\n, \\\", \\\\, \\033 ...)");
  EXPECT_TRUE(PoHasErrors(po));
}

TEST(PoReader, ReadsTheHeaderFieldsAndWhereEachByteOfMsgstrStands) {
  // The field name in lower case and the two blanks before pt_BR are deliberate: names match
  // without regard to case, and blanks around a value are dropped. The charset is accepted in
  // lower case and kept as it is written.
  const PoFile po = ReadPo(
      "msgid \"\"\nmsgstr \"\"\n\"content-type: text/plain; charset=utf-8\\n\"\n\"Language:  pt_BR\\n\"\n"
      "\"X-Vlmstr-Source: built-in defaults\\n\"\n\n"
      "msgctxt \"1 A\"\nmsgid \"a\"\nmsgstr \"\xE2\x96\xA0\\n\"\n  \"|**\"\n");
  EXPECT_TRUE(po.HasHeader);
  EXPECT_EQ(po.HeaderAt.Line, 1);
  EXPECT_EQ(po.Header.Language, "pt_BR");
  EXPECT_EQ(po.Header.Source, "built-in defaults");
  EXPECT_EQ(po.Charset, "utf-8");
  // Stops the test here if the count is wrong, since the next line takes a reference to the first
  // message.
  ASSERT_EQ(po.Messages.size(), 1u);
  const PoMessage& m = po.Messages[0];
  EXPECT_EQ(m.Str, "\xFE\n|**");
  EXPECT_EQ(m.Start.Line, 7);
  EXPECT_EQ(m.StrAt.Line, 9);
  // The five bytes are the square, the line feed and the three of |**. The square is one column
  // although it has three bytes, the escape \n is placed at its backslash, and the continuation
  // line starts at column 4 behind two blanks and the quote.
  const std::vector<std::pair<int, int>> want = {{9, 9}, {9, 10}, {10, 4}, {10, 5}, {10, 6}};
  std::vector<std::pair<int, int>> got;
  for (size_t i = 0; i < m.Str.size(); ++i) got.push_back({m.StrPlace(i).Line, m.StrPlace(i).Column});
  EXPECT_EQ(got, want);
}

// The decision falls at the first text after a byte order mark, blank lines and comments: it must
// be a whole PO keyword, so msgidx does not count. A file with nothing but comments, or nothing at
// all, is not taken for PO.
TEST(PoReader, TellsPoFromTheTextFormatByContent) {
  const TableCase<std::string, bool> cases[] = {
      {"export header and a line", "# vlmstr prompts\n 1 Name \"x\"\n", false},
      {"empty", "", false},
      {"comments only", "# a\n#. b\n", false},
      {"header entry", "\xEF\xBB\xBF# c\n\nmsgid \"\"\nmsgstr \"\"\n", true},
      {"msgctxt first, CR LF", "\r\n  msgctxt \"1 A\"\r\n", true},
      {"a comment first, CR line ends alone", "# c\r\rmsgid \"\"\rmsgstr \"\"\r", true},
      {"a word that begins like a keyword", "msgidx \"a\"\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    EXPECT_EQ(LooksLikePo(c.Input), c.Want);
  }
}

// The number must start the context and end at a blank or at the end of the text. Leading zeros
// are fine, 007 being 7, but four digits are refused. Whether the item exists is not decided here;
// PoPrompts reports that.
TEST(PoContext, TheNumberAloneIsWrittenAndTheFormWithTheNameRead) {
  EXPECT_EQ(PoContextOf(7), "7");
  const TableCase<std::string, std::pair<int, std::string>> good[] = {
      {"number and name", "7 Upload here", {7, "Upload here"}},
      {"number alone", "12", {12, ""}},
      {"leading zero", "007 x", {7, "x"}},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(CaseTrace(c));
    // Starts at a value no context gives, so a parse that returns true without setting the item
    // would show.
    int item = -1;
    std::string name;
    ASSERT_TRUE(ParsePoContext(c.Input, item, name));
    EXPECT_EQ(std::make_pair(item, name), c.Want);
  }
  for (const char* bad : {"", "x 7", "7x", " 7", "1234 x"}) {
    int item = 0;
    std::string name;
    EXPECT_FALSE(ParsePoContext(bad, item, name)) << bad;
  }
}

// ---- the items of a PO file ----

std::vector<std::string> Names() {
  // Item k stands at index k - 1, here and in Defaults.
  std::vector<std::string> names;
  for (int k = 1; k <= 80; ++k) names.push_back("Item " + std::to_string(k));
  return names;
}

std::vector<std::string> Defaults() {
  std::vector<std::string> d;
  // The codes at both ends matter: a translation in the cases below has to keep |** or PoPrompts
  // adds a warning about it.
  for (int k = 1; k <= 80; ++k) d.push_back("|07Default " + std::to_string(k) + "|**");
  return d;
}

// The source a file's header names, as import takes it: these defaults, or none.
PoSource SourceOf(const PoFile& po) {
  // An empty PoSource turns the comparison of msgids with the source off. Cases without a header,
  // or with another file named in it, therefore get no warning about being out of date.
  if (po.Header.Source != PoDefaultsSource) return {};
  // The first three texts end up in the warnings wanted below: the source's name, what one of its
  // prompts is called, and who named the source.
  return {"the built-in defaults", "built-in default", "the header", Defaults()};
}

const std::string DefaultsHeader = "msgid \"\"\nmsgstr \"X-Vlmstr-Source: built-in defaults\\n\"\n";

struct ItemsWant {
  std::vector<std::pair<int, std::string>> Prompts;
  std::vector<std::string> Findings;
  // What PoPrompts returns: true as long as there are no errors, even with warnings.
  bool Good;
};
using ItemsCase = TableCase<std::string, ItemsWant>;

TEST(PoItems, EachEntryIsFoundByItsContextAndChecked) {
  const ItemsCase cases[] = {
      {"translated and untranslated",
       DefaultsHeader + "msgctxt \"1 Item 1\"\nmsgid \"|07Default 1|**\"\nmsgstr \"|07Vorgabe|**\"\n"
                        "msgctxt \"2  Item 2 \"\nmsgid \"|07Default 2|**\"\nmsgstr \"\"\n",
       {{{1, "|07Vorgabe|**"}, {2, "|07Default 2|**"}}, {}, true}},
      {"no context", "msgid \"a\"\nmsgstr \"b\"\n",
       {{}, {"f.po:1:1: an entry without msgctxt: each prompt's msgctxt is its item number"}, false}},
      {"no number", "msgctxt \"Item 1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       {{}, {"f.po:1:1: msgctxt \"Item 1\" does not begin with an item number"}, false}},
      {"no such item", "msgctxt \"81 Item 81\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       {{}, {"f.po:1:1: no item 81; the items are 1 to 80"}, false}},
      {"another name", "msgctxt \"3 Item 4\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       {{}, {"f.po:1:1: item 3 is \"Item 3\" in VLM-STR.DAT, not \"Item 4\""}, false}},
      {"too long", "msgctxt \"4 Item 4\"\nmsgid \"" + std::string(40, 'x') + "\"\nmsgstr \"" + std::string(81, 'x') + "\"\n",
       {{}, {"f.po:3:1: a prompt of 81 characters; a prompt holds at most 80"}, false}},
      {"set twice", "msgctxt \"5 Item 5\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"5 Item 5\"\nmsgid \"c\"\nmsgstr \"d\"\n",
       {{{5, "b"}}, {"f.po:5:1: item 5 is set twice (first on line 1)"}, false}},
      {"a msgid that is not the default",
       DefaultsHeader + "msgctxt \"6 Item 6\"\nmsgid \"|07Old 6|**\"\nmsgstr \"|07Alt|**\"\n",
       {{{6, "|07Alt|**"}},
        {"f.po:3:1: warning: the msgid is not item 6's built-in default: the translation may be out of date"}, true}},
      {"an entry without a translation is never out of date",
       DefaultsHeader + "msgctxt \"6\"\nmsgid \"|07Default 6|**\"\nmsgstr \"|07Alt|**\"\n"
                        "msgctxt \"7\"\nmsgid \"|07Default 7|**\"\nmsgstr \"\"\n",
       {{{6, "|07Alt|**"}, {7, "|07Default 7|**"}}, {}, true}},
      {"msgids of another source: said once, at the header, with the fix",
       DefaultsHeader + "msgctxt \"6\"\nmsgid \"|07Other 6|**\"\nmsgstr \"|07Alt|**\"\n"
                        "msgctxt \"7\"\nmsgid \"|07Other 7|**\"\nmsgstr \"\"\n"
                        "msgctxt \"8\"\nmsgid \"|07Other 8|**\"\nmsgstr \"\"\n",
       {{{6, "|07Alt|**"}, {7, "|07Other 7|**"}, {8, "|07Other 8|**"}},
        {"f.po:1:1: warning: 3 msgids are not their prompts in the built-in defaults, the source the header names "
         "(2 of entries without a translation, which import sets to their msgid): if the template was made with "
         "export --po --source=FILE, import it with --source=FILE; else msgmerge with a template of export --po "
         "--template brings the file up to date"},
        true}},
      {"every error of an entry, not only its first",
       "msgctxt \"3 Item 4\"\nmsgid \"" + std::string(40, 'x') + "\"\nmsgstr \"" + std::string(81, 'x') + "\"\n"
       "msgctxt \"3\"\nmsgid \"" + std::string(40, 'x') + "\"\nmsgstr \"" + std::string(82, 'x') + "\"\n",
       {{},
        {"f.po:1:1: item 3 is \"Item 3\" in VLM-STR.DAT, not \"Item 4\"",
         "f.po:3:1: a prompt of 81 characters; a prompt holds at most 80",
         "f.po:4:1: item 3 is set twice (first on line 1)",
         "f.po:6:1: a prompt of 82 characters; a prompt holds at most 80"},
        false}},
      {"no warning when the source is another file",
       "msgid \"\"\nmsgstr \"X-Vlmstr-Source: file x\\n\"\nmsgctxt \"6 Item 6\"\nmsgid \"|07Old 6|**\"\nmsgstr \"|07Alt|**\"\n",
       {{{6, "|07Alt|**"}}, {}, true}},
      {"codes lost: warnings at their place",
       "msgctxt \"7 Item 7\"\nmsgid \"|15|~1 said|**\"\nmsgstr \"|15sagte|*#|~1|~1\"\n",
       {{{7, "|15sagte|*#|~1|~1"}},
        {"f.po:3:17: warning: the end code |*# where the msgid has |**",
         "f.po:3:23: warning: |~1 appears twice; the msgid has it once"},
        true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CaseTrace(c));
    const PoFile po = ReadPo(c.Input);
    // The reader must be content with the text first, so that the findings compared below come
    // from PoPrompts alone. A failure here ends the whole test, not just this case.
    ASSERT_EQ(FindingsOf(po.Findings), std::vector<std::string>{});
    std::vector<PoPrompt> prompts;
    std::vector<PoFinding> findings;
    // The false asks for lost codes as warnings; the strict form is tested on its own below.
    EXPECT_EQ(PoPrompts(po, Names(), SourceOf(po), false, prompts, findings), c.Want.Good);
    std::vector<std::pair<int, std::string>> got;
    for (const PoPrompt& p : prompts) got.push_back({p.Item, p.Prompt});
    EXPECT_EQ(got, c.Want.Prompts);
    EXPECT_EQ(FindingsOf(findings), c.Want.Findings);
  }
}

TEST(PoItems, StrictMakesLostCodesErrors) {
  const PoFile po = ReadPo("msgctxt \"7 Item 7\"\nmsgid \"Name: |**\"\nmsgstr \"Name:\"\n");
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings;
  // With strict set, the finding loses its warning mark and the result turns false.
  EXPECT_FALSE(PoPrompts(po, Names(), SourceOf(po), true, prompts, findings));
  EXPECT_EQ(FindingsOf(findings), std::vector<std::string>{"f.po:3:1: the end code |** of the msgid is missing"});
}

}  // namespace
