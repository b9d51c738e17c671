/*
 * Turns code page 437 bytes into printable text and back. Encode serves both output forms, UTF-8
 * and ASCII, and DecodeFrom both input forms, with and without escapes. ByteIsEscaped decides
 * which bytes are written as hexadecimal, so that encoded UTF-8 text decodes to the same bytes.
 * The decoders report errors through a message and a byte offset, which ColumnOf turns into a
 * column for the reader.
 */
#include "text/prompttext.h"

#include <cstdio>

#include "base/cp437.h"
#include "base/utf8.h"

bool ByteIsEscaped(uint8_t b) {
  if (b < 0x20 || b == 0x7F || b == 0xFF || b == 0xF9 || b == '"' || b == '\\') return true;
  // Any glyph that would not read back as its byte.
  uint8_t back = 0;
  return !UnicodeToCp437(Cp437ToUnicode(b), back) || back != b;
}

namespace {

std::string Encode(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    // Tested before ByteIsEscaped, which is true for these two as well and would turn a quote into
    // \x22.
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (ByteIsEscaped(b)) {
      // Room for the backslash, the x, two digits and the terminating zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else if (utf8) {
      char glyph[4];
      out.append(glyph, Cp437Utf8(b, glyph));
    } else {
      out += b < 0x80 ? ch : Cp437Ascii(b);
    }
  }
  return out;
}

}  // namespace

std::string EncodeText(std::string_view cp437) { return Encode(cp437, true); }

std::string EncodeTextAscii(std::string_view cp437) { return Encode(cp437, false); }

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string CodePointName(uint32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

namespace {

// The decoder of both forms: with escapes, up to the first unescaped quote.
bool DecodeFrom(std::string_view line, size_t& pos, std::string& cp437, std::string& error, bool escapes) {
  // The result is built up as the text is read, so after a failure it holds the part before the
  // offending character.
  cp437.clear();
  while (pos < line.size()) {
    const char c = line[pos];
    // Without escapes, quotes and backslashes fall through to the code below and are converted
    // like other characters.
    if (escapes && c == '"') return true;
    if (escapes && c == '\\') {
      if (pos + 1 >= line.size()) {
        error = "a backslash at the end of the line (write \\\\ for a backslash)";
        return false;
      }
      const char e = line[pos + 1];
      if (e == '"' || e == '\\') {
        cp437 += e;
        pos += 2;
        continue;
      }
      // Takes exactly two digits: \x414 is the byte 0x41 followed by the character 4. At the end
      // of a line "\x4" fails the length test and gets the message below.
      if (e == 'x' && pos + 3 < line.size() && HexValue(line[pos + 2]) >= 0 && HexValue(line[pos + 3]) >= 0) {
        cp437 += static_cast<char>(HexValue(line[pos + 2]) * 16 + HexValue(line[pos + 3]));
        pos += 4;
        continue;
      }
      // Only a visible ASCII character is repeated in the message; the first byte of a longer
      // UTF-8 sequence would be broken text on its own.
      const bool printable = e > 0x20 && e < 0x7F;
      error = e == 'x'     ? "broken escape: \\x needs two hexadecimal digits"
              : printable ? "broken escape \\" + std::string(1, e) + " (the escapes are \\\", \\\\ and \\xHH)"
                          : "broken escape (the escapes are \\\", \\\\ and \\xHH)";
      return false;
    }
    uint32_t cp = 0;
    const size_t len = Utf8CharAt(line, pos, cp);
    if (len == 0) {
      error = "not UTF-8 text";
      return false;
    }
    // Only raw control characters are refused: a tab typed as such is an error, while \x09 was
    // accepted above.
    if (cp < 0x20 || cp == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(cp));
      error = "a control character (" + CodePointName(cp) + "); write it as " + hex;
      return false;
    }
    uint8_t b = 0;
    if (!UnicodeToCp437(cp, b)) {
      error = "the character " + CodePointName(cp) + " has no code page 437 byte";
      return false;
    }
    cp437 += static_cast<char>(b);
    pos += len;
  }
  // The end of the text is a success in both forms; a caller that needs a closing quote has to
  // compare pos with the line's size.
  return true;
}

}  // namespace

bool DecodeText(std::string_view line, size_t& pos, std::string& cp437, std::string& error) {
  return DecodeFrom(line, pos, cp437, error, true);
}

bool DecodePlainText(std::string_view text, std::string& cp437, std::string& error) {
  size_t pos = 0;
  return DecodeFrom(text, pos, cp437, error, false);
}

size_t ColumnOf(std::string_view line, size_t offset) {
  // Continuation bytes (0x80 to 0xBF) do not count: after a two-byte é, offset 2 is column 2. An
  // offset past the end gives the column after the last character.
  size_t column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}
