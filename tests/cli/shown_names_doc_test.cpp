// What the README and the manual page say of what the program shows: the colours' names as
// the colour picker and the box of keys and codes show them, with what the picker's "*"
// means, and the line after a start-up refusal.
#include <gtest/gtest.h>

#include "data/pipetext.h"
#include "tests/cli/board_support.h"

namespace {

// Each colour's number and name as the picker shows them.
const char* const Shown[16] = {"0 Black", "1 Blue",   "2 Green",   "3 Cyan",    "4 Red",      "5 Magenta",
                               "6 Brown", "7 White",  "8 Gray",    "9 BLUE*",   "10 GREEN*",  "11 CYAN*",
                               "12 RED*", "13 MAGENTA*", "14 Yellow", "15 WHITE*"};

TEST(ColourNames, TheProgramShowsTheNamesTheDocumentsUse) {
  for (int c = 0; c < 16; ++c) {
    const std::string shown = Shown[c];
    EXPECT_EQ(std::to_string(c) + " " + std::string(ColourName(c)), shown);
  }
}

TEST(ColourNames, TheReadmeAndTheManualPageNameThemAsThePickerDoes) {
  const std::string root = std::string(VLM_SAMPLES_DIR) + "/..";
  // Markdown escapes the "*"; the manual page's lines are joined where they wrap.
  struct Doc {
    std::string Path, StarWritten, BrightSaid;
  } docs[] = {{root + "/README.md", "\\*", "A name in capitals with `*` is the bright form of that colour"},
              {root + "/cli/vlmstr.1", "*", "A name in capitals with \"*\" is the bright form of that colour"}};
  for (const Doc& d : docs) {
    SCOPED_TRACE(d.Path);
    std::string text = ReadFile(d.Path);
    ASSERT_FALSE(text.empty());
    for (char& ch : text)
      if (ch == '\n') ch = ' ';
    for (std::string name : Shown) {
      if (name.back() == '*') name = name.substr(0, name.size() - 1) + d.StarWritten;
      bool named = false;
      for (const char* after : {",", ".", " "}) named = named || text.find(name + after) != std::string::npos;
      EXPECT_TRUE(named) << name;
    }
    EXPECT_NE(text.find(d.BrightSaid), std::string::npos);
    // The old names are gone.
    EXPECT_EQ(text.find("light magenta"), std::string::npos);
  }
}

// Both documents quote the line that follows a start-up refusal of the board's files.
TEST(StartUpHint, TheReadmeAndTheManualPageQuoteIt) {
  const std::string root = std::string(VLM_SAMPLES_DIR) + "/..";
  for (const std::string& path : {root + "/README.md", root + "/cli/vlmstr.1"}) {
    std::string text = ReadFile(path);
    for (char& ch : text)
      if (ch == '\n') ch = ' ';
    EXPECT_NE(text.find("\"Run vlmstr check for every problem in both files and how to fix it.\""), std::string::npos)
        << path;
  }
}

}  // namespace
