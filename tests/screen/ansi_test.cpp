// The ANSI colour writer: the PC's colours as SGR from a reset, on terminals of 16 and of 8 colours.
#include "screen/ansi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AnsiColours, AttributesFromAReset) {
  const struct {
    uint8_t Attr;
    const char* Sixteen;
    const char* Eight;
  } cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},      // light grey on black
      {0x00, "\x1b[0;30;40m", "\x1b[0;30;40m"},      // black on black
      {0x01, "\x1b[0;34;40m", "\x1b[0;34;40m"},      // blue: bit 0 is red in ANSI
      {0x04, "\x1b[0;31;40m", "\x1b[0;31;40m"},      // red
      {0x06, "\x1b[0;33;40m", "\x1b[0;33;40m"},      // brown is ANSI yellow
      {0x08, "\x1b[0;90;40m", "\x1b[0;1;30;40m"},    // dark grey, the preview's start
      {0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m"},    // white on blue
      {0x4C, "\x1b[0;91;41m", "\x1b[0;1;31;41m"},    // light red on red
      {0x3E, "\x1b[0;93;46m", "\x1b[0;1;33;46m"},    // yellow on cyan
      {0x8E, "\x1b[0;93;40m", "\x1b[0;1;33;40m"},    // the blink bit is not shown
      {0x75, "\x1b[0;35;47m", "\x1b[0;35;47m"},      // magenta on light grey
  };
  for (const auto& c : cases) {
    std::string sixteen, eight;
    AppendColourSgr(sixteen, c.Attr);
    AppendColourSgr(eight, c.Attr, false);
    EXPECT_EQ(sixteen, c.Sixteen) << int(c.Attr);
    EXPECT_EQ(eight, c.Eight) << int(c.Attr);
  }
}

}  // namespace
