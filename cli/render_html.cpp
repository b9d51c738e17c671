// The board as one web page.
#include "cli/render_html.h"

#include <cstdio>

#include "cli/render.h"
#include "cli/render_png.h"

namespace {

// Text as HTML: the glyphs (UTF-8) with the characters that mark up escaped.
std::string Escaped(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Hex(const uint8_t rgb[3]) {
  char b[8];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return b;
}

std::string Style() {
  std::string css =
      "body{background:#000;color:#aaa;margin:0 " + std::to_string(PageMargin) +
      "px;font-family:\"DejaVu Sans Mono\",monospace;font-size:16px}\n"
      "header{height:" + std::to_string(ItemsTop) + "px;overflow:hidden}\n"
      "h1{font-size:20px;margin:0;padding-top:16px}\n"
      "section{height:" + std::to_string(ItemHeight) + "px;overflow:hidden}\n"
      "h2,p.help,p.prompt{margin:0;height:" + std::to_string(LineHeight) + "px;line-height:" +
      std::to_string(LineHeight) + "px;white-space:pre;overflow:hidden;font-size:16px;font-weight:normal}\n"
      "h2{color:#fff}\n"
      // Every character one cell wide: the font's own advance, and the rest of the cell as
      // letter spacing, half of it before the first glyph so that each stands centred.
      "p.prompt{letter-spacing:calc(" + std::to_string(CellWidth) + "px - 1ch);text-indent:calc((" +
      std::to_string(CellWidth) + "px - 1ch) / 2);background-repeat:no-repeat}\n";
  for (int c = 0; c < 16; ++c) css += ".f" + std::to_string(c) + "{color:" + Hex(PaletteRgb[c]) + "}\n";
  return css;
}

// The prompt's paragraph. The text stands in runs of one foreground colour, each one
// inline span, so that a screen reader reads it and the browser's find finds it as text
// (with a box for each cell, both would take it letter by letter). The backgrounds are
// bands of the paragraph's own background, cell by cell, whatever the font.
std::string PromptParagraph(std::string_view prompt) {
  const std::vector<PipeCell> cells = PromptGrid(prompt).Cells;
  std::string bands;
  for (size_t at = 0, end; at < cells.size(); at = end) {
    const int background = (cells[at].Attr >> 4) & 7;  // the blink bit left out
    for (end = at + 1; end < cells.size() && ((cells[end].Attr >> 4) & 7) == background;) ++end;
    bands += (bands.empty() ? "" : ",") + Hex(PaletteRgb[background]) + " " + std::to_string(at * CellWidth) + "px " +
             std::to_string(end * CellWidth) + "px";
  }
  std::string out = "<p class=\"prompt\" style=\"background-image:linear-gradient(to right," + bands +
                    ");background-size:" + std::to_string(cells.size() * CellWidth) + "px 100%\">";
  for (size_t at = 0, end; at < cells.size(); at = end) {
    const int foreground = cells[at].Attr & 15;
    std::string glyphs;
    for (end = at; end < cells.size() && (cells[end].Attr & 15) == foreground; ++end)
      glyphs += static_cast<char>(cells[end].Char);
    out += "<span class=\"f" + std::to_string(foreground) + "\">" + Escaped(GlyphText(glyphs)) + "</span>";
  }
  return out + "</p>";
}

}  // namespace

std::string BoardPage(const std::vector<PageItem>& items, const PageSources& sources) {
  const std::string dir = Escaped(sources.Directory);
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Prompts of " +
                     dir + "</title>\n<style>\n" + Style() + "</style>\n</head>\n<body>\n<header>\n";
  page += "<h1>Prompts of " + dir + "</h1>\n<p>" +
          (sources.Defaults ? "The built-in default prompts (there is no " + Escaped(sources.Strings) + ")"
                            : "The prompts from " + Escaped(sources.Strings)) +
          ",<br>the names and help lines from " + Escaped(sources.Definitions) +
          ".<br>Each prompt stands as a caller sees it, its colour codes applied;<br>"
          "the board's other codes are shown as typed.</p>\n</header>\n<main>\n";
  for (const PageItem& item : items) {
    const std::string n = std::to_string(item.Number);
    page += "<section id=\"item-" + n + "\">\n<h2>" + n + " " + Escaped(GlyphText(item.Name)) +
            "</h2>\n<p class=\"help\">" + Escaped(GlyphText(item.Help)) + "</p>\n" +
            PromptParagraph(item.Prompt) + "\n</section>\n";
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}
