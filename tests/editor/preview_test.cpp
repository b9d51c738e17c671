// The value preview: a prompt written with its colour codes applied, within 47 columns.
#include <gtest/gtest.h>

#include <string>

#include "editor/preview.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "tests/support/halt_catch.h"

namespace {

// Screen row (0-based) without its trailing blanks.
std::string Row(int row) {
  std::string s = ScreenRowText(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

struct PreviewTest : ::testing::Test {
  // Shows text at (1,1) of the full screen the way the page view does: attribute 8 first.
  void Show(std::string_view text) {
    InitWindows();
    SetColourTextMode();
    WinGotoXY(1, 1);
    SetAttr(8);
    ShowPipeText(text, 8, 0);
  }
};

TEST_F(PreviewTest, ShowAppliesColourCodesOnTheCells) {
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

TEST_F(PreviewTest, ShowReadsNothingBehindTheText) {
  const std::string buffer = "ab|07cd";
  Show(std::string_view(buffer).substr(0, 4));  // "ab|0": the "7" behind it is not read
  EXPECT_EQ(Row(0), "ab|0");
  EXPECT_EQ(AttrLegendRow(0, {{8, 'g'}}).substr(0, 4), "gggg");
}

}  // namespace
