// Code page 437: the program's character set, its rendering on a Unicode or a plain
// ASCII terminal, and the look-alikes of the bytes that act instead of taking a cell.
#pragma once
#include <cstddef>
#include <cstdint>

// Bell, line feed and carriage return act instead of taking a cell. Text that comes from a
// file and is shown in place (previews, input fields) maps them to look-alike glyphs.
inline uint8_t InertGlyph(uint8_t c) {
  switch (c) {
    case 7: return 0xF9;   // a small dot
    case 10: return 0x08;  // a square with a dot
    case 13: return 0x0E;  // a note
    default: return c;
  }
}

// The Unicode glyph of a code (0x00 shows as a blank).
uint32_t Cp437ToUnicode(uint8_t code);

// The UTF-8 bytes of a code's glyph, 1 to 3 of them, written to out; answers how many.
size_t Cp437Utf8(uint8_t code, char* out);

// The code whose glyph is the code point, if any (ASCII and control codes map to themselves).
bool UnicodeToCp437(uint32_t cp, uint8_t& out);

// A printable ASCII stand-in for a code, for terminals without UTF-8:
// lines and corners become - | +, blocks #, accented letters their base letter.
char Cp437Ascii(uint8_t code);
