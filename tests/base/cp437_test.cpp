// Code page 437: glyphs, UTF-8, the reverse map and the ASCII stand-ins.
#include "base/cp437.h"

#include <iconv.h>

#include <gtest/gtest.h>

namespace {

// glibc's own CP437 table: the code point of one byte, or 0 when it has none.
uint32_t IconvGlyph(uint8_t code) {
  // UTF-32LE names its byte order, so iconv writes no byte order mark and one glyph fills exactly
  // the four bytes of out.
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(code)};
  // Unsigned, so that a byte of 0x80 or more is not sign-extended when it is shifted below.
  unsigned char out[4] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 1, ol = 4;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || ol != 0) return 0;
  // Lowest byte first: code 0x82 comes out as E9 00 00 00 and gives 0xE9. The cast keeps the top
  // byte from being shifted into an int's sign bit.
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

TEST(Cp437, UpperHalfAgreesWithGlibc) {
  // An int counter, since a uint8_t would wrap from 0xFF to 0 and never end the loop.
  for (int c = 0x80; c < 0x100; ++c) {
    uint32_t expected = IconvGlyph(static_cast<uint8_t>(c));
    ASSERT_NE(expected, 0u) << "iconv has no CP437 for " << c;
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(c)), expected) << "code " << c;
  }
}

// Written out by hand, because glibc maps these low codes to control characters: 0x0D is U+000D
// there, but the glyph expected here is U+266A.
TEST(Cp437, LowCodesAreTheScreenGlyphs) {
  struct Case {
    uint8_t Code;
    uint32_t Cp;
  } cases[] = {{0x00, 0x20},   {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022}, {0x08, 0x25D8},
               {0x09, 0x25CB}, {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x10, 0x25BA}, {0x13, 0x203C}, {0x14, 0x00B6},
               {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x20},   {0x41, 0x41},   {0x7E, 0x7E},   {0x7F, 0x2302}};
  for (const Case& k : cases) EXPECT_EQ(Cp437ToUnicode(k.Code), k.Cp) << "code " << int(k.Code);
}

TEST(Cp437, Utf8Encoding) {
  struct Case {
    uint8_t Code;
    const char* Utf8;
  } cases[] = {{'A', "A"}, {0x00, " "}, {0x82, "\xC3\xA9"}, {0x9F, "\xC6\x92"}, {0xC4, "\xE2\x94\x80"},
               {0x01, "\xE2\x98\xBA"}, {0x7F, "\xE2\x8C\x82"}, {0xFF, "\xC2\xA0"}};
  for (const Case& k : cases) {
    // Holds the longest UTF-8 sequence. The bytes are taken by the returned length, so no
    // terminator is relied on.
    char b[4];
    size_t n = Cp437Utf8(k.Code, b);
    EXPECT_EQ(std::string(b, n), k.Utf8) << "code " << int(k.Code);
  }
}

TEST(Cp437, ReverseMapFindsEveryGlyphAndRefusesOthers) {
  // Starts at 1: codes 0x00 and 0x20 both show U+0020, and the reverse map can return just one of
  // them, 0x20.
  for (int c = 1; c < 0x100; ++c) {
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)), back)) << "code " << c;
    EXPECT_EQ(back, c);
  }
  // The map takes more than exact inverses: U+000D gives 0x0D although that code's glyph is
  // U+266A, and Greek beta shares 0xE1 with the sharp s.
  struct Case {
    uint32_t Cp;
    bool Found;
    uint8_t Code;
  } cases[] = {{0x41, true, 0x41}, {0x0D, true, 0x0D}, {0x03B2, true, 0xE1}, {0x20AC, false, 0},
               {0x4E2D, false, 0}, {0x1F600, false, 0}, {0x00E9, true, 0x82}};
  for (const Case& k : cases) {
    uint8_t out = 0;
    EXPECT_EQ(UnicodeToCp437(k.Cp, out), k.Found) << "cp " << k.Cp;
    if (k.Found) {
      EXPECT_EQ(out, k.Code) << "cp " << k.Cp;
    }
  }
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int c = 0; c < 0x100; ++c) {
    char a = Cp437Ascii(static_cast<uint8_t>(c));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << c;
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(a, c);
    }
  }
  struct Case {
    uint8_t Code;
    char Shown;
  } cases[] = {{0xDA, '+'}, {0xBF, '+'}, {0xC0, '+'}, {0xD9, '+'}, {0xC4, '-'}, {0xB3, '|'}, {0xB1, '#'},
               {0xDB, '#'}, {0x81, 'u'}, {0x99, 'O'}, {0xA4, 'n'}, {0x10, '>'}, {0x18, '^'}, {0x00, ' '}};
  for (const Case& k : cases) EXPECT_EQ(Cp437Ascii(k.Code), k.Shown) << "code " << int(k.Code);
}

}  // namespace
