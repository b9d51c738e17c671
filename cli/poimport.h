// import's reading of a PO file: each entry found by its msgctxt, its number (and a name
// after it, as files written before hold it) checked as the text import checks its
// lines; the prompts it sets, and every finding with FILE:LINE:COLUMN. check --like and
// the editor's --reference read a PO file through it too.
#pragma once
#include <string>
#include <vector>

#include "cli/po.h"
#include "text/importparse.h"

// One prompt a PO file sets.
struct PoPrompt {
  int Item;            // 1 to 80
  std::string Prompt;  // code page 437: the msgstr, or the msgid where msgstr is empty
  std::string Source;  // the msgid
  PoPlace At;          // where its entry begins
};

// What the msgids of a PO file are held to: the prompts its template was made from.
struct PoSource {
  std::string Whole;                 // the source in messages: "the built-in defaults", "en.dat"
  std::string One;                   // one of its prompts: "built-in default", "prompt in en.dat"
  std::string Named;                 // who names it: "the header", "--source"
  std::vector<std::string> Prompts;  // by item, code page 437; empty: the msgids are not checked
};
// The built-in defaults as the source, named by the header.
PoSource DefaultsPoSource();

// The prompts of po's messages, in file order, with a finding for each that cannot be
// taken: no msgctxt, a msgctxt without an item number 1 to 80, a name after it other than
// names[item - 1] (blanks around either ignored), a prompt over 80 characters, an item set
// twice; every finding of an entry, not only its first. Warnings besides: each translated
// prompt's codes against its msgid (CompareCodes; errors with strict); and the msgids
// against source: a translated entry whose msgid is not its source prompt may be out of
// date; when an entry without a translation has another msgid (import would set that),
// the file was made from another source or an older one: said once, at the header, with
// the fix, instead of once an entry. Findings are appended in line order; false when any
// of them is an error.
bool PoPrompts(const PoFile& po, const std::vector<std::string>& names, const PoSource& source, bool strict,
               std::vector<PoPrompt>& prompts, std::vector<PoFinding>& findings);

// What ParsePoImport does beside reading.
struct PoImportOptions {
  bool Strict = false;     // a lost code is an error
  bool Warnings = true;    // warnings are written, not only errors
  const PoSource* Source;  // --source's prompts; null: the source the header names, when it is the built-in defaults
  bool All = false;        // every finding the reader kept, not the first FindingsListed of each kind
};

// Reads the PO text: the prompts it sets go to lines; its findings are written to standard
// error as PoPrompts makes them, the first FindingsListed of each kind and how many more.
// False on an error.
bool ParsePoImport(const std::string& path, const std::string& text, const DefsFile& defs,
                   const PoImportOptions& options, std::vector<ImportLine>& lines);
