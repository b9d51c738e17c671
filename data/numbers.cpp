// The number reader shared by TextToInt, RangeNumber and the item editor.
#include "data/numbers.h"

#include <limits>

namespace {

constexpr int64_t SaturateAt = int64_t{1} << 40;  // far beyond 32 bits, far below overflow

// The -1 for any other character is what ends the digit loop in ReadNumber.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

NumberRead ReadNumber(std::string_view text) {
  NumberRead r{0, false, false, true, 0};
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The sign stands before the "$": "-$1F" reads as -31, while "$-1F" stops at the "-" without a
  // digit.
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    r.HasDigits = true;
    magnitude = magnitude * base + d;
    // Clamping after each digit keeps the next product within 2^44, so a long run of digits cannot
    // overflow, and a clamped value still fails Fits32.
    if (magnitude > SaturateAt) magnitude = SaturateAt;
  }
  r.Used = i;
  r.Whole = i == text.size();
  int64_t value = negative ? -magnitude : magnitude;
  // Checked with the sign applied, since -2147483648 fits and 2147483648 does not.
  r.Fits32 = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  r.Value = r.HasDigits ? value : 0;
  return r;
}

// Whole is not asked for: "12ab" gives 12 here and 0 from RangeNumber.
int32_t TextToInt(std::string_view text) {
  NumberRead r = ReadNumber(text);
  // A number too large for 32 bits reads as 0, as RangeNumber does.
  if (!r.HasDigits || !r.Fits32) return 0;
  return static_cast<int32_t>(r.Value);
}

int32_t RangeNumber(std::string_view text) {
  // Cut before reading, so Whole and Fits32 speak of the first 35 characters only.
  if (text.size() > 35) text = text.substr(0, 35);
  NumberRead r = ReadNumber(text);
  if (!r.HasDigits || !r.Whole || !r.Fits32) return 0;
  return static_cast<int32_t>(r.Value);
}

std::string IntToText(int32_t value) { return std::to_string(value); }
