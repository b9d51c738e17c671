// The 6-byte real: exponent byte with bias 129, 39-bit fraction little-endian,
// sign in bit 7 of the last byte. Every such value is exact in a double.
#include "data/real6.h"

#include <cmath>
#include <cstdio>

double Real6ToDouble(const uint8_t bytes[6]) {
  if (bytes[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  bool negative = (fraction >> 39) & 1;
  fraction &= (uint64_t{1} << 39) - 1;
  double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -39);
  double value = std::ldexp(mantissa, bytes[0] - 129);
  return negative ? -value : value;
}

void DoubleToReal6(double value, uint8_t bytes[6]) {
  for (int i = 0; i < 6; ++i) bytes[i] = 0;
  if (value == 0.0 || std::isnan(value)) return;
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  int exp2 = 0;
  double m = std::frexp(magnitude, &exp2);  // magnitude = m * 2^exp2, m in [0.5, 1)
  // Round the 40-bit mantissa (hidden bit included) to nearest, ties to even.
  double scaled = std::nearbyint(std::ldexp(m, 40));
  if (scaled >= std::ldexp(1.0, 40)) {  // rounding carried into a new bit
    scaled = std::ldexp(scaled, -1);
    ++exp2;
  }
  int exponent = exp2 - 1 + 129;  // value = 1.f * 2^(exp2 - 1)
  if (exponent < 1) return;       // too small for the format: 0
  uint64_t fraction;
  if (exponent > 255 || std::isinf(value)) {  // too large: the largest value
    exponent = 255;
    fraction = (uint64_t{1} << 39) - 1;
  } else {
    fraction = static_cast<uint64_t>(scaled) & ((uint64_t{1} << 39) - 1);
  }
  if (negative) fraction |= uint64_t{1} << 39;
  bytes[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
}

std::string RealToSci17(const uint8_t bytes[6]) {
  double v = Real6ToDouble(bytes);
  char buf[40];
  // "% .10E" gives the blank or "-" sign place, one digit, ten decimals and a
  // two-digit exponent for every value the format holds (2^-128 to 2^126).
  std::snprintf(buf, sizeof buf, "% .10E", v);
  return buf;
}
