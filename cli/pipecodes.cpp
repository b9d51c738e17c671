#include "cli/pipecodes.h"

#include "data/pipetext.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True for |00-|15, |B0-|B7, |CR, |**, |*#, |*@, |~1-|~3 and |G followed by a digit.
bool KnownPipeCode(char a, char b) {
  if (IsDigit(a) && IsDigit(b)) return (a - '0') * 10 + (b - '0') <= 15;
  if (a == 'B') return b >= '0' && b <= '7';
  if (a == 'G') return IsDigit(b);
  if (a == '~') return b >= '1' && b <= '3';
  if (a == '*') return b == '*' || b == '#' || b == '@';
  return a == 'C' && b == 'R';
}

}  // namespace

std::vector<UnknownCode> UnknownPipeCodes(std::string_view text) {
  std::vector<UnknownCode> found;
  size_t i = 0;
  while (i < text.size()) {
    if (!BeginsCode(text, i)) {
      ++i;
      continue;
    }
    const char a = text[i + 1], b = text[i + 2];
    if (!KnownPipeCode(a, b)) {
      std::string hint;
      if (IsDigit(a) && IsDigit(b))
        hint = "the foreground colours are |00 to |15";
      else if (Upper(a) == 'B' && IsDigit(b) && b <= '7')
        hint = std::string("background codes are upper case: |B") + b;
      else if (a == 'B')
        hint = "the background colours are |B0 to |B7";
      else if (KnownPipeCode(Upper(a), Upper(b)))
        hint = std::string("codes are upper case: |") + Upper(a) + Upper(b);
      found.push_back({i + 1, std::string(text.substr(i, 3)), hint});
    }
    i += 3;
  }
  return found;
}
