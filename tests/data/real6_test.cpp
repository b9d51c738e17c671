/*
 * Checks a six-byte real format against double and against a 17-character scientific text. The
 * first byte is the exponent, and the top bit of the last byte is the sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "data/real6.h"

namespace {

struct RealCase {
  uint8_t Bytes[6];
  double Value;
  const char* Sci;
};

TEST(Real6, DecodeEncodeAndWrite) {
  // For 100.0, exponent 0x87 is 6 above the 0x81 of 1.0, giving 64, and 0x48 adds 72/128 to the
  // leading 1: 64 * 1.5625 = 100.
  const RealCase cases[] = {
      {{0x81, 0x66, 0x66, 0x66, 0x66, 0x26}, 1.2999999999992724, " 1.3000000000E+00"},
      {{0x81, 0x67, 0x66, 0x66, 0x66, 0x26}, 1.3000000000010914, " 1.3000000000E+00"},
      {{0x81, 0x9A, 0x99, 0x99, 0x99, 0x19}, 1.2000000000007276, " 1.2000000000E+00"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0.0, " 0.0000000000E+00"},
      {{0x81, 0x66, 0x66, 0x66, 0x66, 0xA6}, -1.2999999999992724, "-1.3000000000E+00"},
      {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, 1.0, " 1.0000000000E+00"},
      {{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}, 100.0, " 1.0000000000E+02"},
      {{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 0.10000000000002274, " 1.0000000000E-01"},
  };
  for (const auto& c : cases) {
    double v = Real6ToDouble(c.Bytes);
    EXPECT_DOUBLE_EQ(v, c.Value) << c.Sci;
    uint8_t back[6];
    DoubleToReal6(v, back);
    EXPECT_EQ(0, std::memcmp(back, c.Bytes, 6)) << c.Sci;
    EXPECT_EQ(RealToSci17(c.Bytes), c.Sci);
    EXPECT_EQ(RealToSci17(c.Bytes).size(), 17u);
  }
}

TEST(Real6, ZeroExponentIsZeroWhateverTheRest) {
  const uint8_t b[6] = {0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(Real6ToDouble(b), 0.0);
  EXPECT_EQ(RealToSci17(b), " 0.0000000000E+00");
}

TEST(Real6, EveryPatternRoundTripsExactly) {
  // The fixed seed repeats the same patterns on each run, so a failing index can be reproduced.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    uint8_t b[6];
    uint64_t r = rng();
    for (int k = 0; k < 6; ++k) b[k] = static_cast<uint8_t>(r >> (8 * k));
    // A zero exponent decodes to 0.0 whatever the other bytes hold, so those could not come back.
    if (b[0] == 0) b[0] = 1;
    uint8_t back[6];
    DoubleToReal6(Real6ToDouble(b), back);
    ASSERT_EQ(0, std::memcmp(b, back, 6)) << i;
  }
}

TEST(Real6, EncodeRoundsAndClampsOutOfRange) {
  uint8_t b[6];
  DoubleToReal6(1.3, b);  // the nearest value of the format
  const uint8_t v13[6] = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};
  EXPECT_EQ(0, std::memcmp(b, v13, 6));
  // Too small a value becomes zero, through the exponent byte.
  DoubleToReal6(1e-50, b);
  EXPECT_EQ(b[0], 0);
  // Too large a value is held at the top exponent, with the sign bit clear.
  DoubleToReal6(1e300, b);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[5], 0x7F);
}

}  // namespace
