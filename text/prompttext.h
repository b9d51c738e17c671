// The prompts as text: code page 437 bytes to UTF-8 with escapes and back.
//
// A text is written between double quotes. Every byte shows as its code page 437 glyph
// in UTF-8, except these, which are written as \xHH (two hexadecimal digits):
//   - the control bytes 0x00-0x1F and 0x7F: they act on a caller's terminal (bell,
//     back space, line feed, escape sequences), so their glyphs would mislead;
//   - 0xFF, whose glyph is a no-break space that looks like a blank;
//   - 0xF9, whose small dot cannot be told from the middle dot of 0xFA.
// The quote and the backslash are written \" and \\. Reading accepts any byte as \xHH
// (either case) and every glyph, including the Greek letters typed for the glyphs
// that stand for them (beta for sharp s and so on).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True for the bytes that are written as \xHH.
bool ByteIsEscaped(uint8_t b);

// The UTF-8 form of a code page 437 text, without the surrounding quotes.
std::string EncodeText(std::string_view cp437);
// The same with each glyph beyond ASCII as its ASCII stand-in, for a locale without UTF-8.
std::string EncodeTextAscii(std::string_view cp437);

// Reads a quoted text's inside from line[pos] up to the first unescaped quote, which
// pos is left on. False on a broken escape, text that is not UTF-8, a character without
// a code page 437 byte or a raw control character; error says why and pos is left on
// the offending character. A missing closing quote leaves pos at the end of the line.
bool DecodeText(std::string_view line, size_t& pos, std::string& cp437, std::string& error);

// "U+0007" and the like.
std::string CodePointName(uint32_t cp);

// A whole UTF-8 text without quotes or escapes (a backslash and a quote are themselves):
// false on text that is not UTF-8, a character without a code page 437 byte or a
// control character, with error saying why.
bool DecodePlainText(std::string_view text, std::string& cp437, std::string& error);

// The 1-based column of a byte offset in a UTF-8 line (characters, not bytes).
size_t ColumnOf(std::string_view line, size_t offset);
