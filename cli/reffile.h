// A file of prompts to compare with (check --like, the editor's --reference): a
// STRINGS.DAT, a text export or a PO file, told apart by their content.
#pragma once
#include <string>

#include "text/boardfiles.h"
#include "data/reference.h"

// Reads the file at path into reference (Texts and Has by slot, Name the path): a file of
// STRINGS.DAT's size and current version is one; a text whose first line of content is a
// PO keyword is PO (each entry's msgstr, or its msgid where msgstr is empty); anything else
// is read as the text export. Errors go to standard error with FILE:LINE; false with
// exitCode set when the file cannot be used.
bool ReadReferenceFile(const std::string& path, const DefsFile& defs, ReferenceState& reference, int& exitCode);
