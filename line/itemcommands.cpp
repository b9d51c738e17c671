// The line mode's commands on the items: list, show, set, default, find and changes.
#include <string>
#include <vector>

#include "base/quote.h"
#include "data/changes.h"
#include "data/finditem.h"
#include "data/itemtable.h"
#include "data/numbers.h"
#include "data/typedvalue.h"
#include "line/linecommands.h"
#include "line/linesession.h"
#include "text/boardtext.h"
#include "text/giventext.h"
#include "text/prompttext.h"

namespace {

// The item a word names, or 0 after saying why not.
int16_t ItemOf(std::string_view word) {
  const int n = ParseItemNumber(word);
  if (n == 0) Say(word.empty() ? "Which item? (" + ItemRangeText() + ")" : "No item " + QuoteName(word) + "; " + ItemRangeText());
  return static_cast<int16_t>(n);
}

// "N" or "N-M" of item numbers.
bool ReadRange(std::string_view text, int& from, int& to) {
  const size_t dash = text.find('-');
  from = ParseItemNumber(text.substr(0, dash));
  to = dash == std::string_view::npos ? from : ParseItemNumber(text.substr(dash + 1));
  return from != 0 && to != 0 && from <= to;
}

const char* TypeName(ItemType t) { return TypeKeywords[static_cast<int>(t)]; }

}  // namespace

bool LineList(std::string_view range) {
  int from = 1, to = RequiredItems;
  if (!range.empty() && !ReadRange(range, from, to))
    return Fail("No range " + QuoteName(range) + "; a range is N or N-M (" + ItemRangeText() + ")");
  for (int n = from; n <= to; ++n) Say(ItemLine(static_cast<int16_t>(n)));
  return true;
}

bool LineShow(std::string_view word) {
  const int16_t n = ItemOf(word);
  if (n == 0) return false;
  const ItemDef& item = ItemTable[n];
  Say("Item " + std::to_string(n) + ": " + Shown(item.Name.View()));
  Say("Help: " + Shown(item.Help.View()));
  std::string type = std::string("Type: ") + TypeName(item.Type);
  if (item.Type == ItemType::Int) type += "; " + IntRangeText(item);
  Say(type);
  Say("Prompt: " + Quoted(item.Target->View()));
  if (DiffersFromDefault(n)) Say("Default: " + Quoted(DefaultSlotText(SlotOfItem(n))));
  return true;
}

// set N TEXT: TEXT as typed (UTF-8), or in the text format's quotes and escapes. Without a
// text it asks for one, as the command does (the empty text is "").
bool LineSet(std::string_view args) {
  while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
  const size_t blank = args.find(' ');
  const std::string_view word = args.substr(0, blank);
  const int16_t n = ItemOf(word);
  if (n == 0) return false;
  const std::string_view given = blank == std::string_view::npos ? std::string_view() : args.substr(blank + 1);
  if (given.empty()) return Fail("Which text? (or default " + std::string(word) + ")");
  std::string text, error;
  const TextForm form = given.front() == '"' ? TextForm::Escaped : TextForm::Plain;
  if (!ReadGivenText(given, form, text, error)) return Fail("Not set: " + error);
  const TypedValue v = CheckWholeValue(n, text);
  if (!v.Ok()) return Fail("Not set: " + Shown(v.Message));
  if (v.Store) StoreItemText(n, v.Text);
  Say(ItemLine(n));
  if (!v.Note.empty()) Say(Shown(v.Note));
  return true;
}

bool LineDefault(std::string_view word) {
  const int16_t n = ItemOf(word);
  if (n == 0) return false;
  StoreItemText(n, DefaultSlotText(SlotOfItem(n)));
  Say(ItemLine(n));
  return true;
}

// As F3: an item number goes to the item; a text is looked for after the last item found;
// no text looks again for the last one.
bool LineFind(std::string_view args) {
  std::string text(args);
  if (text.empty()) text = LineSession.LastSearch;
  if (text.empty()) return Fail("Find what?");
  if (IsItemNumberText(text)) {
    const int n = ParseItemNumber(text);
    if (n == 0) return Fail("No item " + QuoteName(text));
    Say(ItemLine(static_cast<int16_t>(n)));
    return true;
  }
  std::string cp437, error;
  if (!DecodePlainText(text, cp437, error)) return Fail("Not found: " + error);
  LineSession.LastSearch = text;
  const int16_t found = FindItem(cp437, LineSession.LastFound);
  if (found == 0) {
    Say("Not found: " + QuoteName(text));
    return true;
  }
  LineSession.LastFound = found;
  Say(ItemLine(found));
  return true;
}

// As F4: what differs from the file as loaded, or with "default" from the built-in defaults.
bool LineChanges(std::string_view against) {
  if (!against.empty() && against != "default" && against != "loaded")
    return Fail("changes takes nothing, loaded or default");
  const bool toDefaults = against == "default";
  const std::vector<int16_t> items = toDefaults ? ChangedItems(nullptr) : ItemsChangedSinceLoad();
  const char* from = toDefaults ? " from the built-in defaults" : " from the file as loaded";
  Say(std::to_string(items.size()) + (items.size() == 1 ? " prompt differs" : " prompts differ") + from);
  for (int16_t n : items) Say(ItemLine(n));
  return true;
}
