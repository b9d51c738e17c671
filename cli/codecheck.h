// What a translated prompt must keep of the prompt it was made from: the board reads its
// input, its choices and its filled-in values through these codes, so a prompt that lost
// one breaks at run time.
//   errors:   the same end codes (|** input, |*# choice, |*@ yes/no) in the same order, or
//             none; each placeholder |~1 to |~3 as often; the same cursor positions (the |G
//             codes with their numbers) in the same order;
//   warnings: another number of line breaks (|CR); a prompt that shows more than the
//             preview's width (47 columns) beyond the reference's shown length.
// Codes are found as the editor measures them (BeginsCode) and known by the one table of
// pipe codes (FindPipeCode).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CodeFinding {
  bool IsError;         // an error; else a warning
  size_t Column;        // 1-based column of the code at fault in the prompt; 0 when something is missing
  std::string Message;  // what differs, ASCII
};

// The prompt's codes against the reference's, in this order: end codes, |~1, |~2, |~3,
// cursor positions, then the warnings. Empty when the prompt keeps them all. The
// messages call the reference referenceName ("the msgid", "the reference").
std::vector<CodeFinding> CompareCodes(std::string_view prompt, std::string_view reference,
                                      std::string_view referenceName = "the reference");
// The codes that CompareCodes requires a prompt made from reference to keep as errors: its
// end codes, placeholders and cursor positions, each once, in the order they first appear.
std::vector<std::string> KeptCodes(std::string_view reference);
