// The codes in a prompt that the board does not know (the known ones are the table of
// data/pipetext.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// A code in a prompt outside the known set.
struct UnknownCode {
  size_t Column;     // 1-based position of its "|" in the prompt
  std::string Code;  // the "|" and its two characters, code page 437
  std::string Hint;  // what was probably meant; may be empty
};

// The codes of a prompt that are outside the known set, as the editor measures codes:
// a "|" with two characters after it, unless they read as a negative number.
std::vector<UnknownCode> UnknownPipeCodes(std::string_view prompt);
