// An item number and a text as set and the line mode take them.
#include "text/giventext.h"

#include "data/itemtable.h"
#include "text/prompttext.h"

int ParseItemNumber(std::string_view text) {
  if (text.empty() || text.size() > 2) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= RequiredItems ? n : 0;
}

std::string ItemRangeText() { return "the items are 1 to " + std::to_string(RequiredItems); }

bool ReadGivenText(std::string_view given, TextForm form, std::string& cp437, std::string& error) {
  if (form == TextForm::Raw) {
    cp437 = std::string(given);
    return true;
  }
  if (form == TextForm::Plain) return DecodePlainText(given, cp437, error);
  // The escaped form, as get writes it: its quotes may be left off.
  size_t pos = 0;
  const bool quoted = given.size() >= 2 && given.front() == '"';
  if (quoted) pos = 1;
  if (!DecodeText(given, pos, cp437, error)) return false;
  if (quoted ? pos != given.size() - 1 : pos != given.size()) {
    error = quoted && pos >= given.size() ? "the closing quote is missing"
                                          : "a quote inside the text (write it \\\")";
    return false;
  }
  return true;
}
