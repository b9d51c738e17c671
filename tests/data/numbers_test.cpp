/*
 * Checks how decimal and $-prefixed hexadecimal text becomes a 32-bit number, and how a number
 * becomes text again. One table runs through two readers: TextToInt keeps a leading number and
 * ignores what follows, while RangeNumber gives 0 unless the whole text is a number. Both give 0
 * for a value out of range.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/numbers.h"

namespace {

struct NumberCase {
  const char* Text;
  int32_t TextToIntValue;
  int32_t RangeNumberValue;
};

TEST(Numbers, TextToIntAndRangeNumber) {
  const NumberCase cases[] = {
      {"42", 42, 42},
      {"42 ", 42, 0},          // a trailing blank stops the whole-text reading
      {"42abc", 42, 0},
      {" 7", 7, 7},
      {"   -12", -12, -12},
      {"-5x", -5, 0},
      {"+9", 9, 9},
      {"$1F", 31, 31},
      {"$1f", 31, 31},
      {"-$10", -16, -16},
      {"$", 0, 0},
      {"-", 0, 0},
      {"+x", 0, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {"   ", 0, 0},
      {"- 5", 0, 0},           // no blank between sign and digits
      {"$G", 0, 0},
      {"12$4", 12, 0},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", -2147483647 - 1, -2147483647 - 1},
      {"2147483648", 0, 0},    // too large for 32 bits
      {"$80000000", 0, 0},
      {"99999999999999999999999", 0, 0},
      {"0007", 7, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(c.Text), c.TextToIntValue) << '"' << c.Text << '"';
    EXPECT_EQ(RangeNumber(c.Text), c.RangeNumberValue) << '"' << c.Text << '"';
  }
}

TEST(Numbers, RangeNumberReadsOnlyTheFirst35Characters) {
  std::string t = std::string(34, ' ') + "5";  // 35 characters: whole
  EXPECT_EQ(RangeNumber(t), 5);
  EXPECT_EQ(RangeNumber(t + "x"), 5);          // the 36th is cut away
  // Here 35 blanks push the digit to place 36, so only blanks are read.
  EXPECT_EQ(RangeNumber(std::string(35, ' ') + "5"), 0);
}

TEST(Numbers, ReadNumberReportsWhereItStopped) {
  NumberRead r = ReadNumber("  -$fFz");
  // Two blanks, the sign, the $ and two hex digits make 6; the z stops the reading, so Whole is
  // false.
  EXPECT_EQ(r.Used, 6u);
  EXPECT_TRUE(r.HasDigits);
  EXPECT_FALSE(r.Whole);
  EXPECT_EQ(r.Value, -255);
  // A number cut off mid-text never reads the byte beyond the view.
  std::string s = "123456";
  // Whole refers to the view, not to the string behind it, where a 4 follows directly.
  r = ReadNumber(std::string_view(s).substr(0, 3));
  EXPECT_EQ(r.Value, 123);
  EXPECT_TRUE(r.Whole);
}

TEST(Numbers, IntToText) {
  // The lowest value is written as a subtraction because 2147483648 alone does not fit an int.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-5, "-5"}, {32767, "32767"}, {-2147483647 - 1, "-2147483648"}, {2147483647, "2147483647"}};
  for (auto& [v, t] : cases) EXPECT_EQ(IntToText(v), t);
}

}  // namespace
