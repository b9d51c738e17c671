// Reading UTF-8, for the places where text from outside (file names, the text format)
// meets the program's code page 437 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The length (1 to 4) of the valid UTF-8 character at s[at], with its code point in cp;
// 0 when the byte there begins none (a stray continuation byte, a cut or overlong
// sequence, a surrogate, a code point past U+10FFFF).
inline size_t Utf8CharAt(std::string_view s, size_t at, uint32_t& cp) {
  const auto b0 = static_cast<uint8_t>(s[at]);
  size_t len = 0;
  uint32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F, len = 2, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F, len = 3, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07, len = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (at + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(s[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) ? len : 0;
}
