// The text format of the prompts: every byte survives the way out and back, the
// glyph table reads back in both directions, and each broken input is named.
#include "text/prompttext.h"

#include <gtest/gtest.h>

#include <map>

#include "cli/pipecodes.h"
#include "cli/render.h"
#include "base/cp437.h"

namespace {

std::string Decoded(const std::string& inside, bool& ok, std::string& error) {
  std::string line = inside + "\"";
  size_t pos = 0;
  std::string bytes;
  ok = DecodeText(line, pos, bytes, error) && pos == inside.size();
  return bytes;
}

TEST(PromptText, EveryByteRoundTripsAloneAndTogether) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string text = EncodeText(one);
    bool ok = false;
    std::string error;
    EXPECT_EQ(Decoded(text, ok, error), one) << "byte " << b << " written as " << text;
    EXPECT_TRUE(ok) << "byte " << b << ": " << error;
    // Nothing written ever holds a raw control character or an unescaped quote.
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << b;
    EXPECT_EQ(text.find('"') == std::string::npos, b != '"') << "byte " << b;
    all += one;
  }
  bool ok = false;
  std::string error;
  EXPECT_EQ(Decoded(EncodeText(all), ok, error), all);
  EXPECT_TRUE(ok) << error;
}

TEST(PromptText, GlyphTableReadsBackBothWaysAndAmbiguousBytesAreEscaped) {
  // Exactly the controls, 0xF9, 0xFF, the quote and the backslash are escaped; every other
  // byte is written as its glyph, reads back as that byte, and shares its glyph with none.
  std::map<uint32_t, int> owner;
  for (int b = 0; b < 256; ++b) {
    const bool escaped = b < 0x20 || b == 0x7F || b == 0xF9 || b == 0xFF || b == '"' || b == '\\';
    EXPECT_EQ(ByteIsEscaped(static_cast<uint8_t>(b)), escaped) << "byte " << b;
    if (escaped) continue;
    const uint32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    uint8_t back = 0;
    EXPECT_TRUE(UnicodeToCp437(cp, back) && back == b) << "byte " << b;
    EXPECT_TRUE(owner.emplace(cp, b).second) << "bytes " << owner[cp] << " and " << b << " share a glyph";
  }
  // NUL shows as a blank, 0xFF as a no-break space, 0xF9 as 0xFA's dot: all three escaped.
  for (int b : {0x00, 0xFF, 0xF9, 0x07, 0x0A, 0x0D, 0x1B, 0x7F, int{'"'}, int{'\\'}})
    EXPECT_TRUE(ByteIsEscaped(static_cast<uint8_t>(b))) << "byte " << b;
  for (int b : {0x20, 0x7C, 0x41, 0xFA, 0xFE, 0xB3, 0xDB}) EXPECT_FALSE(ByteIsEscaped(static_cast<uint8_t>(b))) << b;
}

TEST(PromptText, WritesGlyphsAndEscapesAsAReviewerReadsThem) {
  EXPECT_EQ(EncodeText("|07Press |15ENTER|07"), "|07Press |15ENTER|07");
  EXPECT_EQ(EncodeText("\xFE Scanning \x18"), "\xE2\x96\xA0 Scanning \\x18");
  EXPECT_EQ(EncodeText("say \"hi\" \\ \x07\xFF"), "say \\\"hi\\\" \\\\ \\x07\\xFF");
  EXPECT_EQ(EncodeText(std::string("a\0b", 3)), "a\\x00b");
}

TEST(PromptText, ReadingAcceptsGlyphsAliasesAndEitherCaseOfHex) {
  struct Case {
    std::string Text, Bytes;
  } cases[] = {
      {"\xE2\x86\x91", "\x18"},         // the arrow glyph is byte 24
      {"\xCE\xB2", "\xE1"},             // a typed Greek beta is the sharp s glyph
      {"\\xfe\\xFE", "\xFE\xFE"},
      {"\xC2\xA0", "\xFF"},             // the no-break space is read, though never written
      {"", ""},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string error;
    EXPECT_EQ(Decoded(c.Text, ok, error), c.Bytes) << c.Text;
    EXPECT_TRUE(ok) << c.Text << ": " << error;
  }
}

TEST(PromptText, BrokenInputIsNamedAtItsColumn) {
  struct Case {
    std::string Line;
    size_t StopsAt;
    std::string Says;
  } cases[] = {
      {"ab\\q\"", 2, "broken escape \\q"},
      {"ab\\x4\"", 2, "two hexadecimal digits"},
      {"ab\\xZZ\"", 2, "two hexadecimal digits"},
      {"ab\\", 2, "backslash at the end"},
      {"a\xE2\x98\x83\"", 1, "U+2603 has no code page 437 byte"},
      {"a\xC3(\"", 1, "not UTF-8"},
      {"a\xED\xA0\x80\"", 1, "not UTF-8"},  // a surrogate
      {"a\xC0\xAF\"", 1, "not UTF-8"},      // an overlong slash
      {"a\tb\"", 1, "control character (U+0009); write it as \\x09"},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    std::string bytes, error;
    EXPECT_FALSE(DecodeText(c.Line, pos, bytes, error)) << c.Line;
    EXPECT_EQ(pos, c.StopsAt) << c.Line;
    EXPECT_NE(error.find(c.Says), std::string::npos) << c.Line << " gave: " << error;
  }
  EXPECT_EQ(ColumnOf("\xE2\x96\xA0x", 3), 2u);
}

TEST(PipeCodes, UnknownCodesWithColumnAndHint) {
  struct Case {
    std::string Prompt;
    std::vector<std::pair<size_t, std::string>> Found;  // column and code
    std::string Hint;                                   // of the first
  } cases[] = {
      {"|07Press |15ENTER|07 to continue|**", {}, ""},
      {"|CR|*#|*@|~1|~2|~3|G01;24;|B0|B7|00", {}, ""},
      {"ab|16cd", {{3, "|16"}}, "|00 Black to |15 WHITE*"},
      {"|b4x|B8", {{1, "|b4"}, {5, "|B8"}}, "upper case: |B4"},
      {"|cr|~4", {{1, "|cr"}, {4, "|~4"}}, "upper case: |CR"},
      {"|-5 and a bar at the end |", {}, ""},  // no code: a negative number; too short
      {"|||07", {{1, "|||"}}, ""},
  };
  for (const Case& c : cases) {
    const auto found = UnknownPipeCodes(c.Prompt);
    ASSERT_EQ(found.size(), c.Found.size()) << c.Prompt;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].Column, c.Found[i].first) << c.Prompt;
      EXPECT_EQ(found[i].Code, c.Found[i].second) << c.Prompt;
    }
    if (!found.empty()) {
      EXPECT_NE(found[0].Hint.find(c.Hint), std::string::npos) << found[0].Hint;
    }
  }
}

// The hint that goes with each unknown code: what was probably meant.
TEST(PipeCodes, HintsSayWhatWasMeant) {
  const struct {
    const char* Code;
    const char* Hint;
  } cases[] = {
      {"|16", "the foreground colours are |00 Black to |15 WHITE*"},  {"|99", "the foreground colours are |00 Black to |15 WHITE*"},
      {"|b0", "background codes are upper case: |B0"},    {"|b7", "background codes are upper case: |B7"},
      {"|b8", ""},                                        {"|B8", "the background colours are |B0 Black to |B7 White"},
      {"|BX", "the background colours are |B0 Black to |B7 White"},   {"|cr", "codes are upper case: |CR"},
      {"|Cr", "codes are upper case: |CR"},               {"|g1", "codes are upper case: |G1"},
      {"|~4", ""},                                        {"|*x", ""},
      {"|xy", ""},                                        {"|G;", ""},
  };
  for (const auto& c : cases) {
    const auto found = UnknownPipeCodes(c.Code);
    ASSERT_EQ(found.size(), 1u) << c.Code;
    EXPECT_EQ(found[0].Hint, c.Hint) << c.Code;
  }
}

TEST(Render, ColoursAsThePreviewAppliesThemAndNoControlGetsThrough) {
  EXPECT_EQ(RenderPromptFully("|07Hi |12|B4x|CR", true),
            "\x1b[0;37;40mHi \x1b[0;91;41mx|CR\x1b[0m");
  EXPECT_EQ(RenderPromptFully("|07Hi |12|B4x|CR", false), "Hi x|CR");
  // The preview's own start colour: dark grey on black.
  EXPECT_EQ(RenderPromptFully("a", true), "\x1b[0;90;40ma\x1b[0m");
  // An escape sequence stored in a prompt shows as glyphs; bell and line ends as look-alikes.
  EXPECT_EQ(RenderPromptFully("\x1b[2J\x07\r\n", false), "\xE2\x86\x90[2J\xE2\x88\x99\xE2\x99\xAB\xE2\x97\x98");
  EXPECT_EQ(RenderPromptFully(std::string(80, 'x'), false), std::string(80, 'x'));
}

}  // namespace
