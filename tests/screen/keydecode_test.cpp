// The key decoder: terminal byte forms in, PC key presses out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keydecode.h"
#include "tests/support/table_case.h"

namespace {

// A literal of its own, because a hex escape takes in all the hex digits that follow it. Escapes
// are read before neighbouring literals are joined, so the text after ESC cannot become part of
// the number. The split literals in the tables below, such as "\x80" "a", are there for the same
// reason.
#define ESC "\x1b"

// Keys as (char,scan); a run of pasted characters as [paste:text].
std::string Show(const std::vector<KeyPress>& keys) {
  std::string s;
  bool inPaste = false;
  for (const KeyPress& k : keys) {
    // A bracket is written only where the Pasted flag changes. P("ab") followed by Ch(13) shows as
    // [paste:ab](13,0), so an Enter that acts as a key cannot be mistaken for pasted text.
    if (k.Pasted != inPaste) s += k.Pasted ? "[paste:" : "]";
    inPaste = k.Pasted;
    // Only plain printable ASCII is shown as itself inside a paste. A pasted 0x82 comes out as
    // (130,0), and a control code that slipped through would be visible as its number.
    if (k.Pasted && k.Scan == 0 && k.Char >= 32 && k.Char < 127)
      s += static_cast<char>(k.Char);
    else
      s += "(" + std::to_string(k.Char) + "," + std::to_string(k.Scan) + ")";
  }
  // Closes a run that lasts to the end of the list, where no later key would do it.
  if (inPaste) s += "]";
  return s;
}

// The length comes from the string, so NUL bytes reach the decoder too. The time is passed in and
// no real clock is read, which lets the tests place each read to the millisecond.
void Feed(KeyDecoder& d, const std::string& bytes, int64_t now, std::vector<KeyPress>& out) {
  DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now, out);
}

// Feeds each read 1 ms after the one before, then lets any pending Esc time out.
std::vector<KeyPress> Decode(const std::vector<std::string>& reads) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  int64_t now = 1000;
  // Reads arrive at 1000, 1001, 1002 and so on, so in these short cases an Esc and the read after
  // it fall well within the 25 ms in which they belong together.
  for (const std::string& r : reads) Feed(d, r, now++, out);
  // Late enough for a trailing Esc to become a key and for an unfinished sequence or character to
  // be dropped. Without this step the lone Esc cases would give no key.
  DecodeKeyTimeout(d, now + 100, out);
  // Here -1 means that nothing is waiting for a timeout. It has to be EXPECT, as gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  EXPECT_EQ(KeyDecodeWaitMs(d, now + 100), -1) << "something still pending";
  return out;
}

// The reads the decoder is given, one string each, and the key presses wanted.
using Case = TableCase<std::vector<std::string>, std::vector<KeyPress>>;

KeyPress Ch(uint8_t c) { return KeyPress{c, 0}; }
KeyPress Sc(uint8_t s) { return KeyPress{0, s}; }
// Pasted characters, one a byte of the text (code page 437).
std::vector<KeyPress> P(const std::string& text) {
  std::vector<KeyPress> keys;
  // The cast to uint8_t keeps bytes above 0x7F as codes: "\x82" becomes 130 even where char is
  // signed. The third member marks the key as pasted, which Show needs to tell it from a typed
  // one.
  for (char c : text) keys.push_back(KeyPress{static_cast<uint8_t>(c), 0, true});
  return keys;
}
// Takes its left side by value and appends to that copy, so an expected result can be written as
// pasted text plus typed keys in one expression.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The text is deliberately left without parentheses. The start marker joins the first literal in
// it and the end marker the last one, so an argument with + and a std::string in the middle, as in
// the NUL case, still works. Its first and last pieces must therefore be literals.
#define PASTE(text) ESC "[200~" text ESC "[201~"

// Each row has a name, the reads in order and the keys wanted. An empty result means that the
// bytes are swallowed whole. Where a plain letter follows an unknown sequence, it checks that
// decoding picks up at the right byte: ESC [99~z must give z alone. In the xterm forms the second
// parameter is the modifier, 2 for Shift, 3 for Alt and 5 for Ctrl, so ESC [1;5D is Ctrl+Left,
// 115, while a plain ESC [D is 75.
const Case Cases[] = {
    // keys with a character
    {"Enter CR", {"\r"}, {Ch(13)}},
    {"Enter LF", {"\n"}, {Ch(13)}},
    {"Enter CSI-u", {ESC "[13u"}, {Ch(13)}},
    {"Enter keypad SS3", {ESC "OM"}, {Ch(13)}},
    {"Esc CSI-u", {ESC "[27u"}, {Ch(27)}},
    {"Backspace DEL", {"\x7f"}, {Ch(8)}},
    {"Backspace CSI-u", {ESC "[127u"}, {Ch(8)}},
    {"Ctrl+T", {"\x14"}, {Ch(20)}},
    {"Ctrl+T CSI-u", {ESC "[116;5u"}, {Ch(20)}},
    {"Ctrl+T modifyOtherKeys", {ESC "[27;5;116~"}, {Ch(20)}},
    {"Ctrl+Backspace BS", {"\x08"}, {Ch(127)}},
    {"Ctrl+Backspace CSI-u", {ESC "[127;5u"}, {Ch(127)}},
    {"Tab and Ctrl+A pass", {"\t\x01"}, {Ch(9), Ch(1)}},
    {"NUL is Ctrl+@", {std::string(1, '\0')}, {Sc(3)}},
    {"printable text", {"aZ ~"}, {Ch('a'), Ch('Z'), Ch(' '), Ch('~')}},
    // function keys: xterm/tmux SS3, VT220/rxvt ~, Linux console [[
    {"F1 xterm", {ESC "OP"}, {Sc(59)}},
    {"F1 vt220", {ESC "[11~"}, {Sc(59)}},
    {"F1 linux", {ESC "[[A"}, {Sc(59)}},
    {"F1 CSI", {ESC "[P"}, {Sc(59)}},
    {"F2 xterm", {ESC "OQ"}, {Sc(60)}},
    {"F2 vt220", {ESC "[12~"}, {Sc(60)}},
    {"F2 linux", {ESC "[[B"}, {Sc(60)}},
    {"F3 xterm", {ESC "OR"}, {Sc(61)}},
    {"F3 vt220", {ESC "[13~"}, {Sc(61)}},
    {"F3 linux", {ESC "[[C"}, {Sc(61)}},
    {"F4 xterm", {ESC "OS"}, {Sc(62)}},
    {"F4 vt220", {ESC "[14~"}, {Sc(62)}},
    {"F4 linux", {ESC "[[D"}, {Sc(62)}},
    {"F5 xterm", {ESC "[15~"}, {Sc(63)}},
    {"F5 linux", {ESC "[[E"}, {Sc(63)}},
    {"F6", {ESC "[17~"}, {Sc(64)}},
    {"F7", {ESC "[18~"}, {Sc(65)}},
    {"F8", {ESC "[19~"}, {Sc(66)}},
    {"F9", {ESC "[20~"}, {Sc(67)}},
    {"F10", {ESC "[21~"}, {Sc(68)}},
    {"Shift+F1 xterm", {ESC "[1;2P"}, {Sc(84)}},
    {"Ctrl+F10", {ESC "[21;5~"}, {Sc(103)}},
    {"Alt+F5", {ESC "[15;3~"}, {Sc(108)}},
    // editing keys
    {"Home xterm", {ESC "[H"}, {Sc(71)}},
    {"Home xterm application", {ESC "OH"}, {Sc(71)}},
    {"Home tmux/linux", {ESC "[1~"}, {Sc(71)}},
    {"Home rxvt", {ESC "[7~"}, {Sc(71)}},
    {"End xterm", {ESC "[F"}, {Sc(79)}},
    {"End xterm application", {ESC "OF"}, {Sc(79)}},
    {"End tmux/linux", {ESC "[4~"}, {Sc(79)}},
    {"End rxvt", {ESC "[8~"}, {Sc(79)}},
    {"PgUp", {ESC "[5~"}, {Sc(73)}},
    {"PgDn", {ESC "[6~"}, {Sc(81)}},
    {"Ins", {ESC "[2~"}, {Sc(82)}},
    {"Del", {ESC "[3~"}, {Sc(83)}},
    {"Up", {ESC "[A"}, {Sc(72)}},
    {"Up application", {ESC "OA"}, {Sc(72)}},
    {"Down", {ESC "[B"}, {Sc(80)}},
    {"Down application", {ESC "OB"}, {Sc(80)}},
    {"Right", {ESC "[C"}, {Sc(77)}},
    {"Right application", {ESC "OC"}, {Sc(77)}},
    {"Left", {ESC "[D"}, {Sc(75)}},
    {"Left application", {ESC "OD"}, {Sc(75)}},
    {"Ctrl+Left xterm/tmux", {ESC "[1;5D"}, {Sc(115)}},
    {"Ctrl+Left old form", {ESC "[5D"}, {Sc(115)}},
    {"Ctrl+Left rxvt", {ESC "Od"}, {Sc(115)}},
    {"Ctrl+Right xterm/tmux", {ESC "[1;5C"}, {Sc(116)}},
    {"Ctrl+Right rxvt", {ESC "Oc"}, {Sc(116)}},
    {"Ctrl+End xterm", {ESC "[1;5F"}, {Sc(117)}},
    {"Ctrl+End vt220", {ESC "[4;5~"}, {Sc(117)}},
    {"Ctrl+End rxvt", {ESC "[8^"}, {Sc(117)}},
    {"Ctrl+Up has no PC code: Up", {ESC "[1;5A"}, {Sc(72)}},
    {"Shift+Right: Right", {ESC "[1;2C"}, {Sc(77)}},
    {"Shift+Up rxvt", {ESC "[a"}, {Sc(72)}},
    {"Shift+Tab", {ESC "[Z"}, {Sc(15)}},
    {"Meta prefix before a sequence", {ESC ESC "[B"}, {Sc(80)}},
    // split reads
    {"CSI split after ESC", {ESC, "[A"}, {Sc(72)}},
    {"CSI split in the parameters", {ESC "[1;5", "D"}, {Sc(115)}},
    {"SS3 split", {ESC "O", "P"}, {Sc(59)}},
    {"Linux F5 split", {ESC "[", "[", "E"}, {Sc(63)}},
    {"keys back to back", {ESC "[A" ESC "OP\r" ESC "[3~x"}, {Sc(72), Sc(59), Ch(13), Sc(83), Ch('x')}},
    // Esc
    {"lone Esc", {ESC}, {Ch(27)}},
    {"Esc pressed twice", {ESC ESC}, {Ch(27), Ch(27)}},
    {"Esc then at once a letter is Alt+letter", {ESC "x"}, {Sc(45)}},
    {"Esc then at once a digit", {ESC "1"}, {Ch(27), Ch('1')}},
    {"Esc then at once an upper-case letter", {ESC "Q"}, {Sc(16)}},
    {"Alt+letter CSI-u", {ESC "[109;3u"}, {Sc(50)}},
    {"Esc then a letter in the next read", {ESC, "q"}, {Sc(16)}},
    {"Esc then a non-letter", {ESC "!"}, {Ch(27), Ch('!')}},
    {"Esc then Enter", {ESC "\r"}, {Ch(27), Ch(13)}},
    // swallowed
    {"unknown tilde key", {ESC "[99~z"}, {Ch('z')}},
    {"F12 has no key code", {ESC "[24~"}, {}},
    {"unknown final", {ESC "[1;5Yz"}, {Ch('z')}},
    {"unknown SS3", {ESC "Oz" "k"}, {Ch('k')}},
    {"private-marker reply", {ESC "[?1;2c"}, {}},
    {"SGR mouse report", {ESC "[<0;10;5M"}, {}},
    {"intermediate byte", {ESC "[1 q"}, {}},
    {"paste end without a start", {ESC "[201~z"}, {Ch('z')}},
    {"too many parameters", {ESC "[1;2;3;4;5A"}, {}},
    {"over-long sequence", {ESC "[" + std::string(300, '1') + "Az"}, {Ch('z')}},
    {"over-long split sequence", {ESC "[" + std::string(100, ';'), std::string(100, '2'), "~z"}, {Ch('z')}},
    {"control byte breaks a sequence", {ESC "[1;\r"}, {Ch(13)}},
    {"private-use CSI-u key", {ESC "[57399u"}, {}},
    // invalid UTF-8
    {"broken UTF-8 character", {"\xc3" "(x"}, {Ch('('), Ch('x')}},
    {"stray continuation byte", {"\x80" "a"}, {Ch('a')}},
    {"overlong form", {"\xc0\x80\xe0\x80\xaf"}, {}},
    {"surrogate", {"\xed\xa0\x80"}, {}},
    {"unfinished character at timeout", {"\xe2\x96"}, {}},
};

// Typed UTF-8 in code page 437.
const Case Cp437Cases[] = {
    {"e acute", {"\xc3\xa9"}, {Ch(0x82)}},
    {"black square", {"\xe2\x96\xa0"}, {Ch(0xFE)}},
    {"light shade", {"\xe2\x96\x91"}, {Ch(0xB0)}},
    {"euro sign has no code", {"a\xe2\x82\xac" "b"}, {Ch('a'), Ch('b')}},
    {"emoji has no code", {"\xf0\x9f\x98\x80"}, {}},
    {"UTF-8 split", {"\xc3", "\xa9"}, {Ch(0x82)}},
    {"CSI-u character", {ESC "[233u"}, {Ch(0x82)}},
};

// Bracketed pastes: text for a line edit, never keys.
const Case PasteCases[] = {
    {"text", {PASTE("hello")}, P("hello")},
    {"empty paste gives nothing", {PASTE("") "x"}, {Ch('x')}},
    {"keys after the paste are keys", {PASTE("a") "\r" ESC "[21~"}, P("a") + std::vector{Ch(13), Sc(68)}},
    {"keys before the paste are keys", {ESC "[B" PASTE("a")}, std::vector{Sc(80)} + P("a")},
    {"CR, LF and CR LF are each one blank", {PASTE("a\rb\nc\r\nd")}, P("a b c d")},
    {"an empty line keeps its blanks", {PASTE("a\n\nb\r\n\r\nc")}, P("a  b  c")},
    {"the closing line end adds no blank", {PASTE("one\r\ntwo\r\n")}, P("one two")},
    {"a paste of line ends alone gives nothing", {PASTE("\r\n\n")}, {}},
    {"a leading line end is a blank", {PASTE("\nab")}, P(" ab")},
    {"a tab is a blank", {PASTE("a\tb")}, P("a b")},
    {"Esc, Enter and F10 inside do not act", {PASTE("a" ESC "\r" ESC "[21~" ESC ESC "OP") "b"},
     P("a [21~OP") + std::vector{Ch('b')}},
    {"Backspace, Ctrl+T, Ctrl+C, NUL and DEL inside are dropped",
     {PASTE("a\x08\x14\x03" + std::string(1, '\0') + "\x7f" "b")}, P("ab")},
    {"a start marker inside is text", {PASTE(ESC "[200~a")}, P("[200~a")},
    {"an end marker that breaks off is text", {PASTE("a" ESC "[20x" ESC "[2" ESC "[201")}, P("a[20x[2[201")},
    {"UTF-8 as typed, in code page 437", {PASTE("\xc3\xa9\xe2\x96\xa0")}, P("\x82\xfe")},
    {"a character with no code is dropped", {PASTE("a\xe2\x82\xac" "b\xf0\x9f\x98\x80")}, P("ab")},
    {"a glyph of a control code is dropped", {PASTE("a\xe2\x98\xba" "b")}, P("ab")},
    {"broken UTF-8 is dropped", {PASTE("\xc3(\x80z")}, P("(z")},
    // split reads
    {"in many reads", {ESC "[200~he", "l", "lo\r", "\nwo", "rld" ESC, "[2", "01", "~x"}, P("hello world") + std::vector{Ch('x')}},
    {"start marker split", {ESC "[20", "0~ab" ESC "[201~"}, P("ab")},
    {"UTF-8 split", {ESC "[200~\xc3", "\xa9" ESC "[201~"}, P("\x82")},
    {"closing line end split from the end marker", {ESC "[200~a\r", "\n", ESC "[201~\r"}, P("a") + std::vector{Ch(13)}},
};

TEST(KeyDecode, ByteForms) {
  for (const Case& c : Cases) {
    // Decode starts a new decoder for each row, so no state leaks from one case to the next.
    // Comparing the Show texts makes a failure print both key lists in readable form.
    std::vector<KeyPress> got = Decode(c.Input);
    EXPECT_EQ(Show(got), Show(c.Want)) << CaseTrace(c);
  }
}

// A character of several bytes must give one key: C3 A9 is the single code 0x82, also when the two
// bytes come in separate reads. A character that the code page lacks gives no key and leaves its
// neighbours alone.
TEST(KeyDecode, TypedUtf8) {
  for (const Case& c : Cp437Cases) {
    std::vector<KeyPress> got = Decode(c.Input);
    EXPECT_EQ(Show(got), Show(c.Want)) << CaseTrace(c);
  }
}

// Line ends inside a paste become blanks, but those at its very end vanish: "a\nb" would give "a
// b", while "one\r\ntwo\r\n" gives "one two". The decoder can therefore hand out such a blank only
// once more text follows it.
TEST(KeyDecode, BracketedPaste) {
  for (const Case& c : PasteCases) {
    std::vector<KeyPress> got = Decode(c.Input);
    EXPECT_EQ(Show(got), Show(c.Want)) << CaseTrace(c);
  }
}

// Inside a paste an Esc is no key: it waits for the rest of the end marker however slowly
// it comes, and needs no timeout run.
TEST(KeyDecode, PasteEndMarkerNeedsNoTimeout) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  Feed(d, ESC "[200~ab" ESC, 0, out);
  // The caller may sleep without a limit here, although an Esc is held; outside a paste the same
  // Esc would ask for 25 ms.
  EXPECT_EQ(KeyDecodeWaitMs(d, 0), -1);
  // Even a timeout run a full second later must leave the Esc in place, or the "[201~" that
  // follows would be taken for text. The last read comes 1500 ms after the first, so this test
  // also needs PasteIdleMs to be longer than that.
  DecodeKeyTimeout(d, 1000, out);
  Feed(d, "[201~", 1500, out);
  // Shows that the paste is over: inside it the carriage return would be a blank, here it is
  // Enter.
  Feed(d, "\r", 1501, out);
  EXPECT_EQ(Show(out), Show(P("ab") + std::vector{Ch(13)}));
}

// A paste whose end never comes is over once none of it has come for PasteIdleMs: the
// keyboard is not lost to it.
TEST(KeyDecode, PasteWithoutEndIsOverWhenIdle) {
  struct TimedCase {
    const char* Name;
    int64_t NextAt;  // ms after the paste's last byte
    std::vector<KeyPress> Want;
  } cases[] = {
      {"still the paste", PasteIdleMs - 1, P("ab x")},
      {"keys again", PasteIdleMs, P("ab") + std::vector{Ch(13), Ch('x')}},
      {"the clock went back: still the paste", -400, P("ab x")},
  };
  // The limit itself already ends the paste: one millisecond less and the bytes still belong to
  // it. In the third case the read comes at 600 - 400 = 200, before the last byte's time, and this
  // must not count as a long silence.
  for (const TimedCase& c : cases) {
    KeyDecoder d;
    InitKeyDecoder(d);
    std::vector<KeyPress> out;
    Feed(d, ESC "[200~a", 100, out);
    // The idle time counts from this read, not from the start of the paste. Counted from 100, the
    // first case would be 499 ms past the limit and the paste would be over.
    Feed(d, "b", 600, out);
    // The same two bytes tell the outcomes apart: within the paste they are a blank and an x,
    // after it Enter and a typed x.
    Feed(d, "\rx", 600 + c.NextAt, out);
    EXPECT_EQ(Show(out), Show(c.Want)) << c.Name;
  }
}

// A paste that never ends, fed in many reads: the decoder holds no more than a few bytes,
// and a flood of line ends comes out as no more blanks than a line can hold.
TEST(KeyDecode, EndlessPasteStaysBounded) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  Feed(d, ESC "[200~", 0, out);
  const std::string read(4000, '\n');
  for (int i = 0; i < 250; ++i) {  // a million line ends
    // The time moves by only 1 ms a read, so the paste does not become idle during the flood.
    Feed(d, read, i, out);
    // Nothing may come out yet, since these line ends could be the closing ones. ASSERT stops at
    // the first wrong read instead of repeating the failure up to 250 times.
    ASSERT_TRUE(out.empty());
  }
  Feed(d, ESC "[20", 300, out);
  // The four bytes are ESC, [, 2 and 0, a possible start of the end marker. The million line ends
  // before them take no room here.
  EXPECT_EQ(d.PendingLen, 4u);
  Feed(d, "x", 300, out);
  // The x proves that the marker was none, so its held bytes come out as text without the Esc. The
  // owed blanks come first, cut to 255.
  EXPECT_EQ(Show(out), Show(P(std::string(255, ' ') + "[20x")));
}

TEST(KeyDecode, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  EXPECT_EQ(KeyDecodeWaitMs(d, 100), -1);
  Feed(d, ESC, 100, out);
  EXPECT_TRUE(out.empty());
  // The wait is what remains of 25 ms since the Esc at 100: 15 at 110, 1 at 124. Past the limit it
  // is 0, not negative, because -1 already means that there is nothing to wait for.
  EXPECT_EQ(KeyDecodeWaitMs(d, 100), 25);
  EXPECT_EQ(KeyDecodeWaitMs(d, 110), 15);
  // At 124 the Esc is 24 ms old and must stay pending; at 125 it is due. The two calls pin the
  // limit from both sides.
  DecodeKeyTimeout(d, 124, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(KeyDecodeWaitMs(d, 124), 1);
  EXPECT_EQ(KeyDecodeWaitMs(d, 130), 0);
  DecodeKeyTimeout(d, 125, out);
  EXPECT_EQ(Show(out), Show({Ch(27)}));
  EXPECT_EQ(KeyDecodeWaitMs(d, 125), -1);
}

// What follows an Esc counts as part of it only while the Esc is younger than the timeout,
// whether or not the timeout has been run in between.
TEST(KeyDecode, BytesAfterEscByTheirArrival) {
  struct TimedCase {
    const char* Name;
    int64_t SecondAt;  // ms after the Esc
    const char* Second;
    std::vector<KeyPress> Want;
  } cases[] = {
      {"letter in time", 24, "x", {Sc(45)}},
      {"letter too late", 25, "x", {Ch(27), Ch('x')}},
      {"sequence rest in time", 20, "[1;5C", {Sc(116)}},
      {"sequence rest too late", 40, "[A", {Ch(27), Ch('['), Ch('A')}},
  };
  // No timeout is run between the two reads, so the second Feed must judge the age of the Esc by
  // itself. At 24 ms ESC x is Alt+X, scan code 45; at 25 ms it is Esc and then a typed x. A late
  // "[A" likewise falls apart into two typed characters.
  for (const TimedCase& c : cases) {
    KeyDecoder d;
    InitKeyDecoder(d);
    std::vector<KeyPress> out;
    Feed(d, ESC, 5000, out);
    Feed(d, c.Second, 5000 + c.SecondAt, out);
    EXPECT_EQ(Show(out), Show(c.Want)) << c.Name;
  }
}

TEST(KeyDecode, UnfinishedSequenceIsDroppedAtTimeout) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  Feed(d, ESC "[1;5", 0, out);
  // Unlike a lone Esc, a sequence that has begun gives no Esc key when its time is up: all of it
  // is dropped. The D that comes later is then a plain letter, where in time it would have
  // completed Ctrl+Left.
  DecodeKeyTimeout(d, 25, out);
  Feed(d, "D", 26, out);
  EXPECT_EQ(Show(out), Show({Ch('D')}));
}

TEST(KeyDecode, ClockGoingBackDoesNotStrandAnEsc) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  Feed(d, ESC, 1000, out);
  // The clock now reads 500 ms before the Esc arrived. The wait must be the ordinary 25 ms, not
  // the 525 that a plain subtraction would give.
  EXPECT_EQ(KeyDecodeWaitMs(d, 500), 25);
  DecodeKeyTimeout(d, 500, out);
  EXPECT_TRUE(out.empty());
  // The count has started again from the earlier clock: 500 + 25 = 525 is enough, and the Esc does
  // not have to wait until the clock is back at 1025.
  DecodeKeyTimeout(d, 525, out);
  EXPECT_EQ(Show(out), Show({Ch(27)}));
}

}  // namespace
