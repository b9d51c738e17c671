// The one number reader: leading blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits (either case).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NumberRead {
  size_t Used;       // characters that form the number (0 when there is none)
  bool HasDigits;    // at least one digit was read
  bool Whole;        // the number runs to the end of the text
  bool Fits32;       // the value fits in a signed 32-bit integer
  int64_t Value;     // the value (saturated when it does not fit)
};

// Reads as far as the text can continue the number.
NumberRead ReadNumber(std::string_view text);

// The value of the number at the start of the text; 0 when it has no digit.
int32_t TextToInt(std::string_view text);
// The text read as a whole as a number; 0 when it is no number or does not fit in 32 bits.
int32_t RangeNumber(std::string_view text);
// Decimal, "-" in front of a negative value, no blanks or leading zeros.
std::string IntToText(int32_t value);
