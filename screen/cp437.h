// Code page 437: the program's character set, and its rendering on a Unicode or a
// plain ASCII terminal. Only the terminal layer and the key decoder use it.
#pragma once
#include <cstddef>
#include <cstdint>

// The Unicode glyph of a code (0x00 shows as a blank).
uint32_t Cp437ToUnicode(uint8_t code);

// The UTF-8 bytes of a code's glyph, 1 to 3 of them, written to out; answers how many.
size_t Cp437Utf8(uint8_t code, char* out);

// The code whose glyph is the code point, if any (ASCII and control codes map to themselves).
bool UnicodeToCp437(uint32_t cp, uint8_t& out);

// A printable ASCII stand-in for a code, for terminals without UTF-8:
// lines and corners become - | +, blocks #, accented letters their base letter.
char Cp437Ascii(uint8_t code);
