// The board as one web page: for each item its number, name, help line and the prompt as
// text in its colours, every character one cell wide and each cell's background its own, so
// that a prompt stands in a grid as on the screen. Self-contained: no script, nothing from
// outside.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The page's fixed layout, in CSS pixels: every item takes ItemHeight, its prompt's row
// starts PromptTop below the item's top, PageMargin from the page's left edge, and each
// cell of it is CellWidth x LineHeight. The first item stands ItemsTop below the page's top.
constexpr int PageMargin = 16, ItemsTop = 160, LineHeight = 20, ItemHeight = 3 * LineHeight + 10,
              PromptTop = 2 * LineHeight, CellWidth = 10;

// One item of the page, its texts in code page 437.
struct PageItem {
  int Number;
  std::string Name;
  std::string Help;
  std::string Prompt;
};

// What the page says it was made from (UTF-8 file names).
struct PageSources {
  std::string Directory;    // the board's directory
  std::string Strings;      // the file the prompts come from
  bool Defaults;            // there is no such file: the prompts are the built-in defaults
  std::string Definitions;  // the file of the names, help lines and types
};

// The page, UTF-8. The prompts' cells are those of PromptGrid (cli/render_png.h).
std::string BoardPage(const std::vector<PageItem>& items, const PageSources& sources);
