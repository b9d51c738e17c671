#include "cli/render.h"

#include <cstdint>

#include "data/pipetext.h"
#include "screen/ansi.h"
#include "base/cp437.h"

namespace {
constexpr int PreviewForeground = 8, PreviewBackground = 0;

// The glyph of a byte, bell and line ends as their look-alikes (a look-alike stays itself):
// as UTF-8, or as the ASCII stand-in that the editor's screen shows without UTF-8.
void AppendGlyph(std::string& out, uint8_t b, bool utf8) {
  if (!utf8) {
    out += Cp437Ascii(InertGlyph(b));
    return;
  }
  char glyph[4];
  out.append(glyph, Cp437Utf8(InertGlyph(b), glyph));
}

}  // namespace

std::string GlyphText(std::string_view cp437, bool utf8) {
  std::string out;
  for (char c : cp437) AppendGlyph(out, static_cast<uint8_t>(c), utf8);
  return out;
}

std::string RenderPromptFully(std::string_view text, bool colour, bool utf8) {
  std::string out;
  int shown = -1;  // the attribute last selected on the terminal
  for (const PipeCell& cell : PipeCells(text, PreviewForeground, PreviewBackground)) {
    if (colour && cell.Attr != shown) {
      AppendColourSgr(out, cell.Attr);
      shown = cell.Attr;
    }
    AppendGlyph(out, cell.Char, utf8);
  }
  if (colour && shown >= 0) out += SgrReset;
  return out;
}
