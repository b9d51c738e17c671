#include "cli/pipecodes.h"

#include "base/ascii.h"
#include "data/pipetext.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return AsciiUpper(c); }

// The first and the last code of a kind with their colours' names as the colour picker
// shows them, as "|00 Black to |15 WHITE*".
std::string CodesOfKind(PipeKind kind) {
  const PipeCodeFamily* first = nullptr;
  const PipeCodeFamily* last = nullptr;
  for (const PipeCodeFamily& f : PipeCodes) {
    if (f.Kind != kind) continue;
    if (!first) first = &f;
    last = &f;
  }
  return std::string("|") + first->First + first->Low + " " + std::string(ColourName(first->Number)) + " to |" +
         last->First + last->High + " " + std::string(ColourName(PipeCodeNumber(*last, last->High)));
}

// Whether a code of the kind begins with "|" a.
bool BeginsKind(char a, PipeKind kind) {
  for (const PipeCodeFamily& f : PipeCodes)
    if (f.Kind == kind && f.First == a) return true;
  return false;
}

// What an unknown code "|" a b was probably meant to be; empty when nothing comes close.
std::string HintFor(char a, char b) {
  const PipeCodeFamily* upper = FindPipeCode(Upper(a), Upper(b));
  if (IsDigit(a) && IsDigit(b)) return "the foreground colours are " + CodesOfKind(PipeKind::Foreground);
  if (upper && upper->Kind == PipeKind::Background && Upper(a) != a)
    return std::string("background codes are upper case: |") + Upper(a) + Upper(b);
  if (BeginsKind(a, PipeKind::Background))
    return "the background colours are " + CodesOfKind(PipeKind::Background);
  if (upper) return std::string("codes are upper case: |") + Upper(a) + Upper(b);
  return {};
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
    if (!FindPipeCode(a, b)) found.push_back({i + 1, std::string(text.substr(i, 3)), HintFor(a, b)});
    i += 3;
  }
  return found;
}
