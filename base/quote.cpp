// Names in messages: as they are, or in the shell's $'...' form (see quote.h).
#include "base/quote.h"

#include <cstdint>

#include "base/utf8.h"

namespace {

// A control character, C0 or C1, or DEL: it acts on the terminal instead of showing.
bool IsControl(uint32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Needs the $'...' form: a control character, a byte that is not UTF-8, or a start that
// would read as that form.
bool NeedsQuoting(std::string_view name) {
  if (name.substr(0, 2) == "$'") return true;
  for (size_t at = 0; at < name.size();) {
    uint32_t cp = 0;
    const size_t n = Utf8CharAt(name, at, cp);
    if (n == 0 || IsControl(cp)) return true;
    at += n;
  }
  return false;
}

}  // namespace

std::string QuoteName(std::string_view name) {
  if (name.empty()) return "''";
  if (!NeedsQuoting(name)) return std::string(name);
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out = "$'";
  bool afterHex = false;  // the last thing written is a \xHH escape
  auto hex = [&](char c) {
    const auto b = static_cast<uint8_t>(c);
    out += "\\x";
    out += Digits[b >> 4];
    out += Digits[b & 15];
    afterHex = true;
  };
  auto escape = [&](const char* e) {
    out += e;
    afterHex = false;
  };
  for (size_t at = 0; at < name.size();) {
    uint32_t cp = 0;
    const size_t n = Utf8CharAt(name, at, cp);
    if (n == 0) {
      hex(name[at++]);
      continue;
    }
    if (cp == '\n') escape("\\n");
    else if (cp == '\t') escape("\\t");
    else if (cp == '\r') escape("\\r");
    else if (cp == 0x1B) escape("\\e");
    else if (cp == '\'') escape("\\'");
    else if (cp == '\\') escape("\\\\");
    else if (IsControl(cp))
      for (size_t i = 0; i < n; ++i) hex(name[at + i]);
    else {
      // A shell may read more than two digits after \x: a digit that follows starts anew.
      if (afterHex && IsHexDigit(name[at])) out += "'$'";
      out.append(name, at, n);
      afterHex = false;
    }
    at += n;
  }
  out += '\'';
  return out;
}
