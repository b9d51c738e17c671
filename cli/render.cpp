#include "cli/render.h"

#include <cstdint>

#include "data/pipetext.h"
#include "screen/cp437.h"
#include "screen/engine.h"

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr int AnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int PreviewForeground = 8, PreviewBackground = 0;

// The UTF-8 glyph of a byte, bell and line ends as their look-alikes (a look-alike stays itself).
void AppendGlyph(std::string& out, uint8_t b) {
  char glyph[4];
  out.append(glyph, Cp437Utf8(InertGlyph(b), glyph));
}

// The SGR sequence that selects a PC colour attribute's foreground and background.
std::string AnsiColour(int foreground, int background) {
  const int fg = foreground < 8 ? 30 + AnsiOrder[foreground] : 90 + AnsiOrder[foreground - 8];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(40 + AnsiOrder[background & 7]) + "m";
}

}  // namespace

std::string GlyphText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendGlyph(out, static_cast<uint8_t>(c));
  return out;
}

std::string RenderPromptFully(std::string_view text, bool colour) {
  std::string out;
  int shown = -1;  // the attribute last selected on the terminal
  for (const PipeCell& cell : PipeCells(text, PreviewForeground, PreviewBackground)) {
    if (colour && cell.Attr != shown) {
      out += AnsiColour(cell.Attr & 15, cell.Attr >> 4);
      shown = cell.Attr;
    }
    AppendGlyph(out, cell.Char);
  }
  if (colour && shown >= 0) out += "\x1b[0m";
  return out;
}
