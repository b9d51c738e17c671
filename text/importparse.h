// import's reading of the text format: the prompts a text sets, every bad line reported.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "text/boardfiles.h"

// One prompt that the file sets.
struct ImportLine {
  int Item;            // 1 to 80
  std::string Prompt;  // code page 437
};

// Reads one line of the text format; an empty message means the line is good. Otherwise
// at is the byte offset in line that the message is about.
std::string ParseLine(std::string_view line, const DefsFile& defs, ImportLine& into, size_t& at);

// Reads the whole file: the good lines go to lines, the bad ones are reported on standard
// error as "PATH:LINE:COLUMN: why", the first FindingsListed of them and then their count
// (every one with all). False when there is a bad line.
bool ParseImport(const std::string& path, const std::string& text, const DefsFile& defs,
                 std::vector<ImportLine>& lines, bool all = false);
