#include "data/pipetext.h"
#include "screen/windows.h"
#include "tests/data/data_support.h"

namespace {

struct PipeTextTest : DataFixture {
  // Shows text at (1,1) of the full screen the way the page view does: attribute 8 first.
  void Show(std::string_view text) {
    InitWindows();
    SetColourTextMode();
    WinGotoXY(1, 1);
    SetAttr(8);
    ShowPipeText(text, 8, 0);
  }
};

TEST_F(PipeTextTest, ShowAppliesColourCodesOnTheCells) {
  const struct {
    const char* Name;
    std::string Text;
    std::string Shown;  // row 0, trailing blanks aside
    std::string Attrs;  // row 0's attributes: g 8, a 7, W 15, r 76 (12 on 4), b blank 7
  } cases[] = {
      {"the first default prompt", "|07Press |15ENTER|07 to continue|**", "Press ENTER to continue|**",
       "aaaaaaWWWWWaaaaaaaaaaaaaaa"},
      {"60 letters", std::string(60, 'x'), std::string(47, 'x') + ">", std::string(48, 'g')},
      {"47 letters and a code", std::string(47, 'x') + "|07", std::string(47, 'x'), std::string(47, 'g')},
      {"48 letters", std::string(48, 'x'), std::string(47, 'x') + ">", std::string(48, 'g')},
      {"background keeps the foreground", "|12|B4x", "x", "r"},
      {"codes out of range stand as text", "|16|B8|b4", "|16|B8|b4", std::string(9, 'g')},
      {"a board code at column 46", std::string(46, 'x') + "|CRzz", std::string(46, 'x') + "|CR>",
       std::string(50, 'g')},
      {"a trailing bar", "ab|", "ab|", "ggg"},
      {"a bar before the last character", "|07ab|1", "ab|1", "aaaa"},
      {"a lone bar", "|", "|", "g"},
      {"a negative number after a bar is still a code here", "|-5x", "|-5x", "gggg"},
      {"empty", "", "", ""},
      // Bytes that would ring, return or scroll show as look-alikes and stay in the row.
      {"control bytes from the file", "a\rb\nc\x07|\r\n", "a\x0E" "b\x08" "c\xF9|\x0E\x08", std::string(9, 'g')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Text);
    EXPECT_EQ(Row(0), c.Shown);
    std::string attrs = AttrLegendRow(0, {{8, 'g'}, {7, 'a'}, {15, 'W'}, {76, 'r'}});
    EXPECT_EQ(attrs.substr(0, c.Attrs.size()), c.Attrs);
    EXPECT_EQ(ScreenRowText(0).substr(c.Shown.size()), std::string(80 - c.Shown.size(), ' '));
  }
}

TEST_F(PipeTextTest, ShowReadsNothingBehindTheText) {
  const std::string buffer = "ab|07cd";
  Show(std::string_view(buffer).substr(0, 4));  // "ab|0": the "7" behind it is not read
  EXPECT_EQ(Row(0), "ab|0");
  EXPECT_EQ(AttrLegendRow(0, {{8, 'g'}}).substr(0, 4), "gggg");
}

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
  EXPECT_EQ(VisibleLength(std::string_view(buffer).substr(0, 4)), 4);
  EXPECT_EQ(StripColourCodes(std::string_view(buffer).substr(0, 4)), "ab|0");
}

TEST_F(PipeTextTest, PadAndCentre) {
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

}  // namespace
