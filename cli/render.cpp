#include "cli/render.h"

#include <cstdint>

#include "screen/cp437.h"
#include "screen/engine.h"

namespace {
// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr int AnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int PreviewForeground = 8, PreviewBackground = 0;

void AppendGlyph(std::string& out, uint8_t b) {
  char glyph[4];
  out.append(glyph, Cp437Utf8(InertGlyph(b), glyph));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string AnsiColour(int foreground, int background) {
  const int fg = foreground < 8 ? 30 + AnsiOrder[foreground] : 90 + AnsiOrder[foreground - 8];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(40 + AnsiOrder[background & 7]) + "m";
}

std::string GlyphText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendGlyph(out, static_cast<uint8_t>(c));
  return out;
}

std::string RenderPromptFully(std::string_view text, bool colour) {
  int foreground = PreviewForeground, background = PreviewBackground;
  int shown = -1;  // the attribute last selected on the terminal
  std::string out;
  // A colour is sent only before a character that shows in it.
  auto glyph = [&](char c) {
    if (colour && shown != background * 16 + foreground) {
      out += AnsiColour(foreground, background);
      shown = background * 16 + foreground;
    }
    AppendGlyph(out, static_cast<uint8_t>(c));
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A "|" without two characters after it is an ordinary character.
    if (c != '|' || i + 2 >= text.size()) {
      glyph(c);
      ++i;
      continue;
    }
    const char a = text[i + 1], b = text[i + 2];
    i += 3;
    if (IsDigit(a) && IsDigit(b) && (a - '0') * 10 + (b - '0') <= 15) {
      foreground = (a - '0') * 10 + (b - '0');
    } else if (a == 'B' && b >= '0' && b <= '7') {
      background = b - '0';
    } else {
      glyph('|');
      glyph(a);
      glyph(b);
    }
  }
  if (colour && shown >= 0) out += "\x1b[0m";
  return out;
}
