// import's reading of a PO file: the prompts its entries set, found by msgctxt and checked
// as the text import checks its lines, every finding reported with FILE:LINE:COLUMN.
#pragma once
#include <string>
#include <vector>

#include "text/importparse.h"

// Reads the PO text: the prompts it sets go to lines; every error and warning (fuzzy
// entries skipped, a msgid that is not the built-in default, codes a translation lost)
// is written to standard error, the warnings only with warnings. With strict the codes it
// lost are errors. False on an error.
bool ParsePoImport(const std::string& path, const std::string& text, const DefsFile& defs, bool strict,
                   std::vector<ImportLine>& lines, bool warnings = true, bool all = false);
