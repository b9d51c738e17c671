#include "cli/po.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

#include "base/ascii.h"
#include "cli/codecheck.h"
#include "data/strings_file.h"
#include "cli/commands.h"
#include "text/prompttext.h"
#include "base/cp437.h"
#include "base/utf8.h"

// ---- writing ----

namespace {

constexpr size_t SlotCapacity = sizeof(PromptSlot) - 1;

// The quoted form of UTF-8 text: the quote, the backslash, LF, CR and tab escaped, every
// other control byte raw. These five escapes are the only ones every PO reader takes (the
// readers of translation platforms and most PO editors read \030 or \a as characters
// of their own), and gettext's tools take the raw bytes as msgcat writes them.
std::string QuoteUtf8(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Code page 437 text in UTF-8: the glyph of every byte, the control bytes kept as they are.
std::string Utf8Of(std::string_view cp437, bool controlsAsGlyphs) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    // Quoted strings keep control bytes raw for QuoteUtf8 to escape. A help comment wants glyphs,
    // since a raw line feed would end the comment.
    if (!controlsAsGlyphs && (b < 0x20 || b == 0x7F)) {
      out += ch;
    } else {
      char glyph[4];
      out.append(glyph, Cp437Utf8(b, glyph));
    }
  }
  return out;
}

// What of a text PO cannot carry, or null: NUL ends a string for gettext's tools, and they
// take EOT for the separator of msgctxt and msgid.
const char* Uncarried(std::string_view s) {
  if (s.find('\0') != std::string_view::npos) return "a NUL byte";
  if (s.find('\x04') != std::string_view::npos) return "the byte 4 (EOT), gettext's context separator";
  return nullptr;
}

}  // namespace

// Control characters and bytes that are not UTF-8 each become one question mark, so a line feed in
// a file name cannot start a new header field. Only one byte is skipped after a bad one, so a good
// character behind it is kept.
std::string PoFileSource(std::string_view path) {
  std::string out = "file ";
  for (size_t i = 0; i < path.size();) {
    uint32_t cp = 0;
    const size_t len = Utf8CharAt(path, i, cp);
    if (len > 0 && cp >= 0x20 && cp != 0x7F) {
      out.append(path.substr(i, len));
      i += len;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

// Takes 1 to 32 ASCII letters, digits and the marks _ - @ . so that a language such as de_AT needs
// no escaping in the header.
bool PoLanguageValid(std::string_view language) {
  if (language.empty() || language.size() > 32) return false;
  for (char c : language) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '@' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string PoQuoted(std::string_view cp437) { return QuoteUtf8(Utf8Of(cp437, false)); }

std::string PoHeaderText(const PoHeader& header, bool templateOnly) {
  std::string out =
      "# The prompts of a VELMORAN board for translation: msgctxt is the item number,\n"
      "# msgid the source prompt, msgstr the board's (empty where it is the source).\n"
      "# vlmstr import reads it back.\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: VELMORAN prompts\\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
  // A template carries the fields a translation fills in as xgettext writes them, so that
  // msginit fills them (the revision date from the creation date) and msgfmt --check
  // finds every one.
  if (templateOnly && !header.Created.empty()) out += QuoteUtf8("POT-Creation-Date: " + header.Created + "\n") + "\n";
  if (templateOnly)
    out +=
        "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
        "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
        "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n";
  if (templateOnly || !header.Language.empty()) out += QuoteUtf8("Language: " + header.Language + "\n") + "\n";
  if (!header.Source.empty()) out += QuoteUtf8("X-Vlmstr-Source: " + header.Source + "\n") + "\n";
  return out;
}

bool AppendPoEntry(std::string& out, const PoMessage& message, const PoComments& comments) {
  if (Uncarried(message.Context) || Uncarried(message.Id) || Uncarried(message.Str)) return false;
  out += "\n";
  if (!comments.Name.empty()) out += "#. " + Utf8Of(comments.Name, true) + "\n";
  if (!comments.Help.empty()) out += "#. " + Utf8Of(comments.Help, true) + "\n";
  if (!comments.Reference.empty()) out += "#: " + Utf8Of(comments.Reference, true) + "\n";
  if (!comments.Flags.empty()) out += "#, " + comments.Flags + "\n";
  if (message.HasContext) out += "msgctxt " + PoQuoted(message.Context) + "\n";
  out += "msgid " + PoQuoted(message.Id) + "\n";
  out += "msgstr " + PoQuoted(message.Str) + "\n";
  return true;
}

std::string PoContextOf(int item) { return std::to_string(item); }

// Reads up to three digits, then wants a space or the end: "12 Main" gives 12 and Main, "12" an
// empty name, and "1234" fails at its fourth digit. The number is not held to the range of items,
// and item may have changed even when the result is false.
bool ParsePoContext(std::string_view context, int& item, std::string& name) {
  size_t i = 0;
  item = 0;
  while (i < context.size() && i < 3 && context[i] >= '0' && context[i] <= '9') item = item * 10 + (context[i++] - '0');
  if (i == 0 || (i < context.size() && context[i] != ' ')) return false;
  name = i < context.size() ? std::string(context.substr(i + 1)) : std::string();
  return true;
}

std::string PoPlatformFlags(std::string_view source) {
  std::string flags = "max-length:" + std::to_string(SlotCapacity);
  const std::vector<std::string> codes = KeptCodes(source);
  if (!codes.empty()) {
    flags += ", placeholders";
    // Codes are "|" and ASCII that holds no quote, comma or blank: each quoted as it is.
    for (const std::string& code : codes) flags += ":\"" + Utf8Of(code, true) + "\"";
  }
  return flags;
}

bool WritePo(const PoHeader& header, const std::vector<PoItem>& items, bool templateOnly, std::string& out,
             std::string& error) {
  std::string text = PoHeaderText(header, templateOnly);
  for (const PoItem& item : items) {
    const std::string head = "item " + std::to_string(item.Item) + " (" + EncodeText(TrimmedName(item.Name)) + "): ";
    if (!templateOnly && item.Prompt.empty() && !item.Source.empty()) {
      error = head + "an empty prompt cannot be carried by PO, where an empty msgstr means the msgid";
      return false;
    }
    PoMessage m{};
    m.HasContext = true;
    m.Context = PoContextOf(item.Item);
    m.Id = item.Source;
    if (!templateOnly && item.Prompt != item.Source) m.Str = item.Prompt;
    const std::string reference = item.DefsLine > 0 ? "VLM-STR.DAT:" + std::to_string(item.DefsLine) : "";
    const std::string name = TrimmedName(item.Name);
    const std::string label = "item " + std::to_string(item.Item) + (name.empty() ? "" : ": " + name);
    if (!AppendPoEntry(text, m, {label, item.Help, reference, PoPlatformFlags(item.Source)})) {
      const char* what = Uncarried(m.Id) ? "its source prompt" : "its prompt";
      const char* bytes = Uncarried(m.Id) ? Uncarried(m.Id) : Uncarried(m.Str);
      error = head + what + " holds " + bytes + ", which PO cannot carry";
      return false;
    }
  }
  out = std::move(text);
  return true;
}

// ---- reading ----

namespace {

// How many findings of each kind a read keeps; the rest are counted (a command lists
// twenty of a kind, and a file of a million bad lines must not take a million messages).
constexpr int64_t FindingsKept = 1000;

// Where a read's findings go.
struct Sink {
  PoFile& Po;
  void Add(PoFinding f) {
    int64_t& count = f.IsError ? Errors : Warnings;
    if (++count > FindingsKept) {
      ++(f.IsError ? Po.MoreErrors : Po.MoreWarnings);
      return;
    }
    Po.Findings.push_back(std::move(f));
  }
  int64_t Errors = 0, Warnings = 0;  // findings of each kind so far
};

bool IsLeadByte(char b) { return (static_cast<uint8_t>(b) & 0xC0) != 0x80; }

// A string's bytes after its escapes are read, and where each was written: a mark at each
// byte that does not stand one column after the character before it (the first, those
// after an escape or a line), so that a string costs a few marks, not a place a byte.
struct RawString {
  std::string Bytes;
  std::vector<PoMark> Marks;  // by byte offset, ascending
  PoPlace Next{};             // where a character that goes on from the last one stands

  // Byte b written at at, taking width columns (an escape more than one).
  void Add(char b, PoPlace at, int width = 1) {
    if (IsLeadByte(b)) {
      if (Marks.empty() || at.Line != Next.Line || at.Column != Next.Column || width != Marks.back().Step)
        Marks.push_back({static_cast<uint32_t>(Bytes.size()), at, static_cast<uint16_t>(width)});
      Next = {at.Line, at.Column + width};
    } else if (Marks.empty()) {
      Marks.push_back({static_cast<uint32_t>(Bytes.size()), at, static_cast<uint16_t>(width)});
    }
    Bytes += b;
  }
  void Append(const RawString& s) {
    for (const PoMark& m : s.Marks) Marks.push_back({static_cast<uint32_t>(Bytes.size()) + m.Index, m.At});
    if (!s.Marks.empty()) Next = s.Next;
    Bytes += s.Bytes;
  }
};

// Places of the bytes of a string walked in order: the mark at or before each, and the
// characters since.
struct PlaceWalk {
  const std::vector<PoMark>& Marks;
  size_t Mark = 0;    // the next mark not yet passed
  PoPlace At{1, 1};   // the place of the byte last asked for
  size_t Index = 0;   // that byte's offset
  bool Any = false;   // a byte was asked for
  // The place of the byte at offset i; calls come with i ascending.
  PoPlace Of(size_t i, const std::string& bytes) {
    if (Any && Mark > 0)
      for (size_t k = Index; k < i; ++k)
        if (IsLeadByte(bytes[k])) At.Column += Marks[Mark - 1].Step;
    while (Mark < Marks.size() && Marks[Mark].Index <= i) {
      At = Marks[Mark].At;
      // The characters between the mark and i.
      for (size_t k = Marks[Mark].Index; k < i; ++k)
        if (IsLeadByte(bytes[k])) At.Column += Marks[Mark].Step;
      ++Mark;
    }
    Index = i;
    Any = true;
    return At;
  }
  // The columns the character last asked for takes.
  int Step() const { return Mark > 0 ? Marks[Mark - 1].Step : 1; }
};

// An entry as written, before its strings are converted.
struct RawEntry {
  PoPlace Start;
  PoPlace StrAt;
  bool Fuzzy, HasContext, HasId, HasPlural, HasStr, HasIndexedStr, Bad;
  bool ContextSpoiled, IdSpoiled, StrSpoiled;  // a string of the field had a fault, already reported
  RawString Context, Id, Str;
};

// Strings for Plural and IndexedStr are counted, but String does not keep their text.
enum class Field { None, Context, Id, Plural, Str, IndexedStr };

// One pass over the text: the entries and the syntax errors.
struct Lexer {
  std::string_view Text;             // the whole file
  size_t Pos = 0;                    // the next byte
  int Line = 1, Column = 1;          // its place
  Sink& Findings;                    // where problems go
  std::function<void(RawEntry&)> Take;  // each entry read whole, as it ends

  RawEntry Cur{};                  // the entry being read
  bool InEntry = false;            // Cur is open
  Field Into = Field::None;        // where the next string goes
  PoPlace IntoAt{};                // the keyword that opened it
  int IntoStrings = 0;             // strings read for it
  bool PendingFuzzy = false;       // a "#, fuzzy" for the next entry
  bool Recovering = false;         // after a syntax error: skipping to the next msgctxt or msgid

  PoPlace Here() const { return {Line, Column}; }
  bool AtEnd() const { return Pos >= Text.size(); }
  // Gives NUL past the end. The text may hold a NUL itself, so a loop that has to tell the two
  // apart also asks AtEnd.
  char Peek(size_t ahead = 0) const { return Pos + ahead < Text.size() ? Text[Pos + ahead] : '\0'; }
  // Not to be called at the end. Columns count characters, not bytes: UTF-8 continuation bytes
  // (10xxxxxx) add nothing, so a two-byte letter moves Column by one.
  void Advance() {
    const char c = Text[Pos++];
    if (c == '\n') {
      ++Line;
      Column = 1;
    } else if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) {
      ++Column;
    }
  }
  void SkipLine() {
    while (!AtEnd() && Peek() != '\n') Advance();
  }

  void Error(PoPlace at, std::string message) { Findings.Add({true, at, std::move(message)}); }
  // A syntax error: the entry is lost and reading goes on at the next entry.
  void SyntaxError(PoPlace at, std::string message) {
    Error(at, std::move(message));
    if (InEntry) Cur.Bad = true;
    Recovering = true;
    Into = Field::None;
  }

  void CloseField() {
    // IntoStrings also counts broken strings, so a string with a bad escape is not reported as
    // absent too.
    if (Into != Field::None && IntoStrings == 0 && !Recovering) {
      Error(IntoAt, "a keyword without its string in double quotes");
      Cur.Bad = true;
    }
    Into = Field::None;
  }

  void Finish() {
    CloseField();
    if (!InEntry) return;
    InEntry = false;
    if (Cur.Bad) return;
    if (!Cur.HasId) {
      Error(Cur.Start, "msgctxt without msgid and msgstr");
    } else if (!Cur.HasStr && !Cur.HasIndexedStr) {
      Error(Cur.Start, "msgid without msgstr");
    } else {
      Take(Cur);
    }
  }

  void Begin(PoPlace at) {
    Cur = RawEntry{};
    Cur.Start = at;
    // The flag was read from a comment above the entry. It is cleared here, or the entry after
    // this one would be fuzzy as well.
    Cur.Fuzzy = PendingFuzzy;
    PendingFuzzy = false;
    InEntry = true;
  }

  void Open(Field field, PoPlace at) {
    Into = field;
    IntoAt = at;
    IntoStrings = 0;
  }

  // Holds the order of an entry: msgctxt if there is one, msgid, msgid_plural if there is one,
  // then msgstr or msgstr[N]. PO has no end mark, so an entry ends at the next msgctxt or msgid,
  // at a comment after its msgstr, or at the end of the text.
  void Keyword(std::string_view word, PoPlace at) {
    CloseField();
    const bool begins = word == "msgctxt" || word == "msgid";
    if (Recovering) {
      // Other keywords pass silently while recovering, so that one mistake does not bring a row of
      // messages.
      if (!begins) return;
      // Take a msgctxt, a stray msgstr, then msgid and msgstr: that msgid still belongs to the
      // broken entry, so InEntry stays set and Bad makes Finish drop the whole.
      Recovering = false;
      // The broken entry is dropped, with the rest of it when that is its msgid.
      if (!(word == "msgid" && InEntry && !Cur.HasId)) InEntry = false;
    }
    if (word == "msgctxt") {
      if (InEntry && !Cur.HasStr && !Cur.HasIndexedStr) {
        SyntaxError(at, "msgctxt before the msgstr of the entry on line " + std::to_string(Cur.Start.Line));
        InEntry = false;
        // This msgctxt is itself a good place to resume, so the recovery that SyntaxError began is
        // called off and a new entry starts here.
        Recovering = false;
      }
      Finish();
      Begin(at);
      Cur.HasContext = true;
      Open(Field::Context, at);
    } else if (word == "msgid") {
      // After a complete entry, msgid ends it and opens the next. After a msgctxt it joins the
      // entry already open.
      if (InEntry && (Cur.HasStr || Cur.HasIndexedStr)) Finish();
      if (InEntry && Cur.HasId) {
        SyntaxError(at, "msgid before the msgstr of the entry on line " + std::to_string(Cur.Start.Line));
        InEntry = false;
        Recovering = false;
      }
      if (!InEntry) Begin(at);
      Cur.HasId = true;
      Open(Field::Id, at);
    } else if (word == "msgid_plural") {
      if (!InEntry || !Cur.HasId || Cur.HasPlural || Cur.HasStr || Cur.HasIndexedStr)
        return SyntaxError(at, "msgid_plural out of place: it follows a msgid");
      Cur.HasPlural = true;
      Open(Field::Plural, at);
    } else if (word == "msgstr") {
      if (!InEntry || !Cur.HasId || Cur.HasStr || Cur.HasIndexedStr)
        return SyntaxError(at, "msgstr out of place: it follows a msgid");
      if (Cur.HasPlural) return SyntaxError(at, "msgstr without an index after msgid_plural");
      Cur.HasStr = true;
      Cur.StrAt = at;
      Open(Field::Str, at);
    } else if (word == "msgstr[]") {
      // HasIndexedStr is not tested, since msgstr[0], msgstr[1] and so on follow each other in one
      // entry.
      if (!InEntry || !Cur.HasPlural || Cur.HasStr)
        return SyntaxError(at, "msgstr[N] out of place: it follows a msgid_plural");
      Cur.HasIndexedStr = true;
      Open(Field::IndexedStr, at);
    } else if (word == "domain") {
      SyntaxError(at, "a domain line: one PO file holds one domain here");
      SkipLine();
    } else {
      SyntaxError(at, "unknown keyword " + std::string(word) + " (the keywords are msgctxt, msgid and msgstr)");
      // A msgid or msgctxt later on this line would otherwise end the recovery too early.
      SkipLine();
    }
  }

  // Reads the escape at Pos (on the backslash) into s; false, with an error, when broken.
  bool Escape(RawString& s) {
    const PoPlace at = Here();
    Advance();
    if (AtEnd() || Peek() == '\n') {
      Error(at, "a backslash at the end of the line (write \\\\ for a backslash)");
      return false;
    }
    const char e = Peek();
    static constexpr std::string_view Named = "ntbrfva\\\"", Bytes = "\n\t\b\r\f\v\a\\\"";
    if (const size_t k = Named.find(e); k != std::string_view::npos) {
      Advance();
      s.Add(Bytes[k], at, Column - at.Column);
      return true;
    }
    if (e >= '0' && e <= '7') {
      unsigned value = 0;
      for (int n = 0; n < 3 && Peek() >= '0' && Peek() <= '7'; ++n) {
        value = value * 8 + static_cast<unsigned>(Peek() - '0');
        Advance();
      }
      if (value > 0xFF) {
        Error(at, "an octal escape above \\377");
        return false;
      }
      s.Add(static_cast<char>(value), at, Column - at.Column);
      return true;
    }
    if (e == 'x') {
      Advance();
      unsigned value = 0;
      int digits = 0;
      for (;;) {
        const char h = Peek();
        const int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
        if (v < 0 || AtEnd()) break;
        if (value <= 0xFF) value = value * 16 + static_cast<unsigned>(v);
        ++digits;
        Advance();
      }
      if (digits == 0) {
        Error(at, "\\x without a hexadecimal digit");
        return false;
      }
      if (value > 0xFF) {
        Error(at, "a hexadecimal escape above \\xFF: it takes every hex digit after it (write \\033 and the like)");
        return false;
      }
      s.Add(static_cast<char>(value), at, Column - at.Column);
      return true;
    }
    const bool printable = e > 0x20 && e < 0x7F;
    Error(at, printable ? "unknown escape \\" + std::string(1, e) + " (the escapes are those of C: \\n, \\\", \\\\, \\033 ...)"
                        : "unknown escape (the escapes are those of C: \\n, \\\", \\\\, \\033 ...)");
    return false;
  }

  // The string at Pos (on its opening quote), to the closing quote on the same line.
  void String() {
    const PoPlace at = Here();
    Advance();
    RawString s;
    bool good = true;
    while (!AtEnd() && Peek() != '"' && Peek() != '\n') {
      if (Peek() == '\\') {
        // A broken escape spoils the string; reading goes on to its closing quote.
        if (!Escape(s)) good = false;
        continue;
      }
      s.Add(Peek(), Here());
      Advance();
    }
    if (AtEnd() || Peek() == '\n') {
      Error(at, "the closing quote is missing");
      good = false;
    } else {
      Advance();
    }
    if (Recovering) return;
    if (Into == Field::None) return SyntaxError(at, "a string outside an entry (a msgid, msgstr or msgctxt goes before it)");
    ++IntoStrings;
    // A string with a fault spoils its field, not its entry: the entry's other checks still run.
    switch (Into) {
      case Field::Context: Cur.Context.Append(s), Cur.ContextSpoiled |= !good; break;
      case Field::Id: Cur.Id.Append(s), Cur.IdSpoiled |= !good; break;
      case Field::Str: Cur.Str.Append(s), Cur.StrSpoiled |= !good; break;
      default: break;
    }
  }

  void Comment() {
    const PoPlace at = Here();
    // The field closes here, so a string that follows a comment has no keyword to go to and is an
    // error.
    CloseField();
    if (InEntry && (Cur.HasStr || Cur.HasIndexedStr)) Finish();
    const char kind = Peek(1);
    if (kind == '~') {
      // An obsolete entry: its flags and comments go with it.
      PendingFuzzy = false;
    } else if (kind == ',') {
      Advance();
      Advance();
      // The flags are split at commas and blanks, and only the whole word counts: "#, c-format,
      // fuzzy" sets PendingFuzzy, which waits for the next Begin.
      while (!AtEnd() && Peek() != '\n') {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == ',' || Peek() == '\r')) Advance();
        const size_t from = Pos;
        while (!AtEnd() && Peek() != '\n' && Peek() != ',' && Peek() != ' ' && Peek() != '\t' && Peek() != '\r') Advance();
        if (Text.substr(from, Pos - from) == "fuzzy") PendingFuzzy = true;
      }
    }
    (void)at;
    SkipLine();
  }

  void Run() {
    // The byte order mark is stepped over without Advance, so the first character keeps column 1.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF") Pos = 3;
    // Each branch must move Pos on by at least one byte, or the loop would not end.
    while (!AtEnd()) {
      const char c = Peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        Advance();
      } else if (c == '#') {
        Comment();
      } else if (c == '"') {
        String();
      } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
        const PoPlace at = Here();
        const size_t from = Pos;
        while (!AtEnd() && ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z') ||
                            (Peek() >= '0' && Peek() <= '9') || Peek() == '_'))
          Advance();
        std::string word(Text.substr(from, Pos - from));
        if (word == "msgstr" && Peek() == '[') {
          const size_t open = Pos;
          Advance();
          size_t digits = 0;
          while (Peek() >= '0' && Peek() <= '9' && !AtEnd()) Advance(), ++digits;
          if (digits == 0 || Peek() != ']') {
            (void)open;
            CloseField();
            if (!Recovering) SyntaxError(at, "msgstr[ without its index and ]");
            SkipLine();
            continue;
          }
          Advance();
          // One name for all indexes, as Keyword does not look at N.
          word = "msgstr[]";
        }
        Keyword(word, at);
      } else {
        const PoPlace at = Here();
        CloseField();
        if (!Recovering) {
          uint32_t cp = 0;
          const size_t len = Utf8CharAt(Text, Pos, cp);
          // Control characters, 0x80 to 0x9F among them, are named by code point and not copied
          // into the message.
          const bool printable = len > 0 && cp > 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
          SyntaxError(at, printable ? "unexpected \"" + std::string(Text.substr(Pos, len)) + "\" (strings go in double quotes)"
                                    : "unexpected character " + CodePointName(cp) + " (strings go in double quotes)");
        }
        SkipLine();
      }
    }
    // The last entry has no keyword after it that would end it.
    Finish();
  }
};

bool SameText(std::string_view a, std::string_view b) { return SameIgnoringCase(a, b); }

// Sets bad only when the result is false; ReadHeader uses it as an index into Places.
bool ValidUtf8(std::string_view s, size_t& bad) {
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t len = Utf8CharAt(s, i, cp);
    if (len == 0) {
      bad = i;
      return false;
    }
    i += len;
  }
  return true;
}

// The header's fields; a charset that is not UTF-8 (or ASCII) is an error.
void ReadHeader(const RawEntry& entry, PoFile& po, Sink& findings) {
  po.HasHeader = true;
  po.HeaderAt = entry.Start;
  const std::string& text = entry.Str.Bytes;
  size_t bad = 0;
  PlaceWalk walk{entry.Str.Marks};
  if (!ValidUtf8(text, bad)) {
    findings.Add({true, walk.Of(bad, text), "the header is not UTF-8 text"});
    return;
  }
  if (const size_t at = text.find_first_of(std::string_view("\0\x04", 2)); at != std::string::npos) {
    findings.Add({true, walk.Of(at, text), "the header holds a NUL or EOT byte"});
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    po.Fields.emplace_back(name, value);
    if (SameText(name, "Language")) {
      po.Header.Language = std::string(value);
    } else if (SameText(name, "X-Vlmstr-Source")) {
      po.Header.Source = std::string(value);
    } else if (SameText(name, "Content-Type")) {
      for (size_t i = 0; i + 8 <= value.size(); ++i) {
        if (!SameText(value.substr(i, 8), "charset=")) continue;
        size_t e = i + 8;
        while (e < value.size() && value[e] != ';' && value[e] != ' ' && value[e] != '\t') ++e;
        po.Charset = std::string(value.substr(i + 8, e - i - 8));
        break;
      }
    }
  }
}

// ASCII text is UTF-8 as well. CHARSET is the placeholder that xgettext puts into a template, and
// an empty name means that the header gave none.
bool CharsetReadable(std::string_view charset) {
  for (const char* ok : {"", "UTF-8", "UTF8", "ASCII", "US-ASCII", "CHARSET"})
    if (SameText(charset, ok)) return true;
  return false;
}

// Converts a string's UTF-8 to code page 437, with marks of where its bytes stand when
// marks is given; false, with an error at each character that has no byte (or is NUL, or
// bytes that are not UTF-8): each fault once a string, at its first place.
bool ToCp437(const RawString& raw, std::string& out, std::vector<PoMark>* marks, Sink& findings) {
  out.clear();
  if (marks) marks->clear();
  const std::string& s = raw.Bytes;
  PlaceWalk walk{raw.Marks};
  std::vector<std::string> said;
  PoPlace next{};
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    const size_t len = Utf8CharAt(s, i, cp);
    const PoPlace at = walk.Of(i, s);
    std::string why;
    uint8_t b = 0;
    if (len == 0) {
      why = "not UTF-8 text";
    } else if (cp == 0) {
      why = "a NUL byte: a prompt cannot hold one";
    } else if (cp == 4) {
      why = "the byte 4 (EOT): gettext's tools take it for the context separator";
    } else if (!UnicodeToCp437(cp, b)) {
      why = "the character " + CodePointName(cp) + " has no code page 437 byte";
    }
    if (!why.empty()) {
      if (std::find(said.begin(), said.end(), why) == said.end()) {
        findings.Add({true, at, why});
        said.push_back(std::move(why));
      }
      i += len ? len : 1;
      continue;
    }
    const int step = walk.Step();
    if (marks && (marks->empty() || at.Line != next.Line || at.Column != next.Column || step != marks->back().Step))
      marks->push_back({static_cast<uint32_t>(out.size()), at, static_cast<uint16_t>(step)});
    next = {at.Line, at.Column + step};
    out += static_cast<char>(b);
    i += len;
  }
  return said.empty();
}

}  // namespace

PoFile ReadPo(std::string_view text) {
  // A file whose lines end with CR alone (an old Mac editor's) is read with those line ends.
  std::string lineFeeds;
  if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos) {
    lineFeeds.assign(text);
    std::replace(lineFeeds.begin(), lineFeeds.end(), '\r', '\n');
    text = lineFeeds;
  }
  PoFile po{};
  Sink findings{po};
  // What converting the strings finds waits for the charset, which the header may give
  // late: a file in another charset is named as such, not once a character.
  PoFile converting{};
  Sink conversion{converting};
  int headerLine = 0;
  // Entries are told apart by their texts as code page 437 has them (a Greek beta typed
  // for the sharp s is the same character): a hash of each key to the messages with it.
  std::unordered_multimap<size_t, size_t> seen;
  auto keyOf = [](const PoMessage& m) {
    return std::hash<std::string>{}(m.Context) * 31 + std::hash<std::string>{}(m.Id) * 7 + m.HasContext;
  };
  auto take = [&](RawEntry& e) {
    if (!e.HasContext && e.Id.Bytes.empty()) {
      if (headerLine != 0) {
        findings.Add({true, e.Start, "a second header (the first is on line " + std::to_string(headerLine) + ")"});
      } else if (e.HasPlural) {
        findings.Add({true, e.Start, "a header with msgid_plural"});
      } else {
        headerLine = e.Start.Line;
        ReadHeader(e, po, findings);
      }
      return;
    }
    PoMessage m{};
    m.HasContext = e.HasContext;
    m.Start = e.Start;
    m.StrAt = e.StrAt;
    if (e.Fuzzy) {
      findings.Add({false, e.Start, "a fuzzy entry is left out, as msgfmt leaves it out"});
      // Kept apart for a comparison; what it cannot carry is not its reader's concern.
      PoFile ignored{};
      Sink none{ignored};
      if (!e.HasPlural && ToCp437(e.Context, m.Context, nullptr, none) && ToCp437(e.Id, m.Id, nullptr, none) &&
          ToCp437(e.Str, m.Str, nullptr, none))
        po.Fuzzy.push_back(std::move(m));
      return;
    }
    if (e.HasPlural) {
      findings.Add({true, e.Start, "an entry with plural forms: a prompt has none"});
      return;
    }
    // Every string is converted, so that each one's fault is named.
    m.ContextSound = ToCp437(e.Context, m.Context, nullptr, conversion) && !e.ContextSpoiled;
    m.IdSound = ToCp437(e.Id, m.Id, nullptr, conversion) && !e.IdSpoiled;
    m.StrSound = ToCp437(e.Str, m.Str, &m.StrMarks, conversion) && !e.StrSpoiled;
    if (!m.ContextSound || !m.IdSound || !m.StrSound) {
      po.Broken.push_back(std::move(m));
      return;
    }
    const size_t key = keyOf(m);
    for (auto [it, end] = seen.equal_range(key); it != end; ++it) {
      const PoMessage& first = po.Messages[it->second];
      if (first.HasContext == m.HasContext && first.Context == m.Context && first.Id == m.Id) {
        findings.Add({true, m.Start,
                      "a second entry with this msgctxt and msgid (the first is on line " +
                          std::to_string(first.Start.Line) + ")"});
        return;
      }
    }
    seen.emplace(key, po.Messages.size());
    po.Messages.push_back(std::move(m));
  };
  Lexer lexer{text, 0, 1, 1, findings, take};
  lexer.Run();

  if (po.HasHeader && !CharsetReadable(po.Charset)) {
    findings.Add({true, po.HeaderAt,
                  "the file is in charset " + po.Charset + "; only UTF-8 is read (msgconv --to-code=UTF-8 converts it)"});
    po.Messages.clear();
    po.Fuzzy.clear();
    po.Broken.clear();
  } else {
    for (PoFinding& f : converting.Findings) findings.Add(std::move(f));
    po.MoreErrors += converting.MoreErrors;
  }

  std::stable_sort(po.Findings.begin(), po.Findings.end(), [](const PoFinding& a, const PoFinding& b) {
    return a.At.Line != b.At.Line ? a.At.Line < b.At.Line : a.At.Column < b.At.Column;
  });
  return po;
}

PoPlace PoMessage::StrPlace(size_t i) const {
  const auto after = std::upper_bound(StrMarks.begin(), StrMarks.end(), i,
                                      [](size_t index, const PoMark& m) { return index < m.Index; });
  if (after == StrMarks.begin()) return StrAt;
  const PoMark& m = *(after - 1);
  return {m.At.Line, m.At.Column + static_cast<int>(i - m.Index) * m.Step};
}

bool PoHasErrors(const PoFile& po) {
  return po.MoreErrors > 0 ||
         std::any_of(po.Findings.begin(), po.Findings.end(), [](const PoFinding& f) { return f.IsError; });
}

// Gives "a.po:3:1: warning: why", or the same without "warning: " for an error. The path goes in
// as it is, so quoting is up to the caller.
std::string PoFindingLine(std::string_view path, const PoFinding& finding) {
  return std::string(path) + ":" + std::to_string(finding.At.Line) + ":" + std::to_string(finding.At.Column) + ": " +
         (finding.IsError ? "" : "warning: ") + finding.Message;
}

bool LooksLikePo(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Lines end with LF (after a CR or not), or with CR alone in a file without a LF.
  const char lineEnd = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  while (!text.empty()) {
    const size_t end = text.find(lineEnd);
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    for (std::string_view keyword : {"msgid", "msgctxt"})
      if (line.substr(0, keyword.size()) == keyword &&
          (line.size() == keyword.size() || line[keyword.size()] == ' ' || line[keyword.size()] == '\t' ||
           line[keyword.size()] == '"'))
        return true;
    return false;
  }
  return false;
}
