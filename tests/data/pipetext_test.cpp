/*
 * Checks text that carries three-character codes starting with a bar. Measuring, stripping,
 * padding and centring have to tell the visible characters from the codes, and results stop at 255
 * characters. A separate table test looks codes up by the two characters after the bar.
 */
#include <optional>

#include "data/pipetext.h"
#include "tests/data/data_support.h"

namespace {

using PipeTextTest = DataFixture;

// Codes are taken from left to right: in "||07" the first bar takes "|0" with it and leaves "7". A
// bar with fewer than two characters after it stays as text.
TEST_F(PipeTextTest, VisibleLengthAndStrip) {
  const struct {
    std::string Text;
    int Visible;
    std::string Stripped;
  } cases[] = {
      {"|07Press |15ENTER|07 to continue|**", 23, "Press ENTER to continue"},
      {"|CR|14Time limit exceeded!|CR", 20, "Time limit exceeded!"},
      {"|07abc|15def", 6, "abcdef"},
      {"|B4x|CRy", 2, "xy"},
      {"|G01;24;", 5, "1;24;"},
      {"|-5", 3, "|-5"},
      {"|-0x", 1, "x"},
      {"|- 5", 1, "5"},
      {"ab|", 3, "ab|"},
      {"ab|c", 4, "ab|c"},
      {"||07", 1, "7"},
      {"", 0, ""},
      {std::string(300, 'x'), 255, std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleLength(c.Text), c.Visible) << c.Text;
    EXPECT_EQ(StripColourCodes(c.Text), c.Stripped) << c.Text;
  }
  const std::string buffer = "ab|07";
  // The view ends before the 7, so "|0" is an incomplete code and all 4 characters count. Reading
  // on into the buffer would give 2.
  EXPECT_EQ(VisibleLength(std::string_view(buffer).substr(0, 4)), 4);
  EXPECT_EQ(StripColourCodes(std::string_view(buffer).substr(0, 4)), "ab|0");
}

TEST_F(PipeTextTest, PadAndCentre) {
  // Padding counts visible characters but cutting counts all of them. At width 5, "|07ab" shows 2
  // and gains 3 blanks, while "|07abcdef" shows 6 and is cut to its first 5 characters, code
  // included.
  const struct {
    std::string Text;
    int Width;
    std::string Padded;
  } pads[] = {
      {" Name", 23, " Name" + std::string(18, ' ')},
      {"abcdefghijklmnopqrstuvwxyz0123", 23, "abcdefghijklmnopqrstuvw"},
      {"|07ab", 5, "|07ab   "},
      {"|07abcdef", 5, "|07ab"},
      {"abc", 3, "abc"},
      {"abc", 0, ""},
      {"abc", -4, ""},
      {"", 300, std::string(255, ' ')},
  };
  for (const auto& c : pads) EXPECT_EQ(PadToWidth(c.Text, int16_t(c.Width)), c.Padded) << c.Text << " " << c.Width;
  // The indent is half of what 80 columns leave free, rounded up: "abc" leaves 77 and gets 39
  // blanks, 79 letters get 1. Text of 80 or more gets none.
  const struct {
    std::string Text;
    std::string Centred;
  } centres[] = {
      {"abc", std::string(39, ' ') + "abc"},
      {"", std::string(40, ' ')},
      {std::string(80, 'h'), std::string(80, 'h')},
      {std::string(79, 'h'), " " + std::string(79, 'h')},
      {"|07ab", std::string(39, ' ') + "|07ab"},
      {std::string(250, 'h'), std::string(250, 'h')},
  };
  for (const auto& c : centres) EXPECT_EQ(CentreLine(c.Text), c.Centred) << c.Text;
}

// The table of the codes the board knows: each family's ends, the codes just outside
// them, and case.
TEST(PipeCodeTable, FindsEveryKnownCodeWithItsKindAndNumber) {
  constexpr auto Fore = PipeKind::Foreground, Back = PipeKind::Background, Board = PipeKind::Board;
  const std::optional<PipeKind> None;
  // Number and Word are not checked where Want is None. The last code is written as two literals
  // because a hex escape would otherwise swallow the 0 after it.
  const struct {
    const char* Code;
    std::optional<PipeKind> Want;
    int Number;
    const char* Word;
  } cases[] = {
      {"|00", Fore, 0, "foreground"},  {"|09", Fore, 9, "foreground"}, {"|10", Fore, 10, "foreground"},
      {"|15", Fore, 15, "foreground"}, {"|16", None, 0, ""},           {"|0A", None, 0, ""},
      {"|B0", Back, 0, "background"},  {"|B7", Back, 7, "background"}, {"|B8", None, 0, ""},
      {"|b4", None, 0, ""},            {"|CR", Board, 0, "new line"},  {"|Cr", None, 0, ""},
      {"|**", Board, 0, "input"},      {"|*#", Board, 0, "choice"},    {"|*@", Board, 0, "yes/no"},
      {"|*x", None, 0, ""},            {"|~1", Board, 1, "value"},     {"|~3", Board, 3, "value"},
      {"|~0", None, 0, ""},            {"|~4", None, 0, ""},           {"|G0", Board, 0, "position"},
      {"|G9", Board, 9, "position"},   {"|G;", None, 0, ""},           {"|g1", None, 0, ""},
      {"|0\xB0", None, 0, ""},        {"|\xB0" "0", None, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    const PipeCodeFamily* f = FindPipeCode(c.Code[1], c.Code[2]);
    if (c.Want == None) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    // An assertion that ends the test, since the lines below dereference f.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Kind, *c.Want);
    // Only the last character is passed, so the tens come from the family: '5' gives 15 for "|15".
    EXPECT_EQ(PipeCodeNumber(*f, c.Code[2]), c.Number);
    EXPECT_EQ(f->Word, c.Word);
  }
}

}  // namespace
