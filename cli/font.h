// The code page 437 glyphs the pictures are drawn in: 8x16 pixels each, read at build time
// from the installed Terminus Font (SIL Open Font License 1.1).
#pragma once
#include <cstdint>

constexpr int GlyphWidth = 8, GlyphHeight = 16;

// Each code's rows from the top, the leftmost pixel in the high bit; code 0 is a blank,
// as on the screen.
extern const uint8_t Cp437Glyphs[256][16];

// Whether the pixel (x, y) of code's glyph is ink.
inline bool GlyphInk(uint8_t code, int x, int y) { return (Cp437Glyphs[code][y] >> (7 - x)) & 1; }

// The font's notice, as --version shows it.
inline constexpr const char* FontNotice =
    "The pictures of render are drawn in Terminus Font, Copyright (c) 2010-2014\n"
    "Dimitar Toshkov Zhekov, under the SIL Open Font License 1.1\n"
    "<https://openfontlicense.org>.\n";
