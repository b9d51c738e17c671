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
      "p.prompt span{display:inline-block;vertical-align:top;overflow:hidden;text-align:center;width:" +
      std::to_string(CellWidth) + "px;height:" + std::to_string(LineHeight) + "px}\n";
  for (int c = 0; c < 16; ++c) css += ".f" + std::to_string(c) + "{color:" + Hex(PaletteRgb[c]) + "}\n";
  for (int c = 0; c < 8; ++c) css += ".b" + std::to_string(c) + "{background:" + Hex(PaletteRgb[c]) + "}\n";
  return css;
}

// The prompt's cells, each in a box with its colours' classes.
std::string PromptCells(std::string_view prompt) {
  std::string out;
  for (const PipeCell& cell : PromptGrid(prompt).Cells) {
    out += "<span class=\"f" + std::to_string(cell.Attr & 15) + " b" + std::to_string((cell.Attr >> 4) & 7) + "\">";
    out += Escaped(GlyphText(std::string_view(reinterpret_cast<const char*>(&cell.Char), 1)));
    out += "</span>";
  }
  return out;
}

}  // namespace

std::string BoardPage(const std::vector<PageItem>& items, const PageSources& sources) {
  const std::string dir = Escaped(sources.Directory);
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Prompts of " +
                     dir + "</title>\n<style>\n" + Style() + "</style>\n</head>\n<body>\n<header>\n";
  page += "<h1>Prompts of " + dir + "</h1>\n<p>The prompts from " + Escaped(sources.Strings) +
          ",<br>the names and help lines from " + Escaped(sources.Definitions) +
          ".<br>Each prompt stands as a caller sees it, its colour codes applied;<br>"
          "the board's other codes are shown as typed.</p>\n</header>\n<main>\n";
  for (const PageItem& item : items) {
    const std::string n = std::to_string(item.Number);
    page += "<section id=\"item-" + n + "\">\n<h2>" + n + " " + Escaped(GlyphText(item.Name)) +
            "</h2>\n<p class=\"help\">" + Escaped(GlyphText(item.Help)) + "</p>\n<p class=\"prompt\">" +
            PromptCells(item.Prompt) + "</p>\n</section>\n";
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}
