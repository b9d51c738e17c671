// Length-prefixed text of code page 437 bytes with a declared capacity.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Texts in transit are std::string of CP437 bytes, at most 255 long.
constexpr size_t MaxTextLength = 255;

template <size_t Cap>
struct PString {
  static_assert(Cap >= 1 && Cap <= 255);
  uint8_t Len;          // length byte; a stored value above Cap is read as Cap
  uint8_t Chars[Cap];   // the first Len bytes are the text

  size_t Length() const { return std::min<size_t>(Len, Cap); }
  std::string_view View() const { return {reinterpret_cast<const char*>(Chars), Length()}; }
  std::string Str() const { return std::string(View()); }
  // Stores s, keeping its first Cap characters; bytes behind the new length stay as they were.
  void Assign(std::string_view s) {
    size_t n = std::min(s.size(), Cap);
    if (n) std::memmove(Chars, s.data(), n);
    Len = static_cast<uint8_t>(n);
  }
  PString& operator=(std::string_view s) { Assign(s); return *this; }
};

static_assert(sizeof(PString<80>) == 81);

// Cuts a transient text to 255 characters.
inline std::string CapText(std::string s) {
  if (s.size() > MaxTextLength) s.resize(MaxTextLength);
  return s;
}
