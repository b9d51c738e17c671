// A PO file's entries as the prompts that import sets (or that check --like compares
// with): each entry found by its msgctxt, its number and name checked as the text import
// checks them.
#pragma once
#include <string>
#include <vector>

#include "cli/po.h"

// One prompt a PO file sets.
struct PoPrompt {
  int Item;            // 1 to 80
  std::string Prompt;  // code page 437: the msgstr, or the msgid where msgstr is empty
  std::string Source;  // the msgid
  PoPlace At;          // where its entry begins
};

// The prompts of po's messages, in file order, with a finding for each that cannot be
// taken: no msgctxt, a msgctxt without an item number 1 to 80, a name other than
// names[item - 1] (blanks around either ignored), a prompt over 80 characters, an item
// set twice. Two kinds of warning besides: where the header names the built-in defaults
// as the source, a msgid other than defaults[item - 1] (the translation may be out of
// date); and each prompt's codes against its msgid (CompareCodes), which are errors
// with strict. names and defaults are by item, code page 437. Findings are appended in
// line order; false when any of them is an error.
bool PoPrompts(const PoFile& po, const std::vector<std::string>& names, const std::vector<std::string>& defaults,
               bool strict, std::vector<PoPrompt>& prompts, std::vector<PoFinding>& findings);
