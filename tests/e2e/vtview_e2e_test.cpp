// The emulator view itself: a program's one write reaches it in pieces cut anywhere,
// and what it shows must not depend on where the cuts fell.
#include <gtest/gtest.h>

#include <string>

#include "tests/pty/vtview.h"

namespace {

TEST(VtViewFeed, AGlyphCutBetweenPiecesShowsWhole) {
  // "\xE2\x89\xA4" is U+2264 (less than or equal), then a cursor move and "x".
  const std::string bytes = "ab\xE2\x89\xA4" "c\x1b[2;1Hx\xC3\xA9";
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut));
    VtView v(3, 10);
    v.Feed(bytes.substr(0, cut));
    v.Feed(bytes.substr(cut));
    EXPECT_EQ(v.RowText(0), "ab\xE2\x89\xA4" "c");
    EXPECT_EQ(v.RowText(1), "x\xC3\xA9");
  }
}

}  // namespace
