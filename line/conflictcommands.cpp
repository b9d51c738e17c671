// The line mode's commands on a file that a merge left in conflict: conflicts lists the
// three sides of each conflicting item, as the merge kept them after the record; resolve
// takes one of them for an item, as set stores a text.
#include <algorithm>
#include <string>

#include "base/quote.h"
#include "data/itemtable.h"
#include "data/typedvalue.h"
#include "line/linecommands.h"
#include "line/linesession.h"
#include "text/boardtext.h"
#include "text/giventext.h"

namespace {

// The conflict of item n, or null.
const SlotConflict* ConflictOf(int16_t n) {
  for (const SlotConflict& c : LineSession.Conflicts)
    if (c.Slot == SlotOfItem(n)) return &c;
  return nullptr;
}

int16_t ItemOfSlot(int slot) {
  for (int n = 1; n <= RequiredItems; ++n)
    if (SlotOfItem(n) == slot) return static_cast<int16_t>(n);
  return 0;
}

// The conflicts' items in item order.
std::vector<int16_t> ConflictItems() {
  std::vector<int16_t> items;
  for (int n = 1; n <= RequiredItems; ++n)
    if (ConflictOf(static_cast<int16_t>(n))) items.push_back(static_cast<int16_t>(n));
  return items;
}

std::string SideLine(const char* label, int16_t n, std::string_view text) {
  return label + ItemHead(n, Shown(ItemTable[n].Name.View())) + Quoted(text);
}

// How many conflicts have no side yet, and what comes next. A conflict has one once resolve
// took a side for it, or once its prompt is no longer ours (set gave it a new text).
void SayWhatIsLeft() {
  size_t open = 0;
  for (size_t i = 0; i < LineSession.Conflicts.size(); ++i) {
    const SlotConflict& c = LineSession.Conflicts[i];
    if (!LineSession.Taken[i] && ItemTable[ItemOfSlot(c.Slot)].Target->View() == c.Ours.View()) ++open;
  }
  if (open > 0)
    Say(std::to_string(open) + (open == 1 ? " conflict has" : " conflicts have") + " no side yet; conflicts lists them");
  else
    Say(std::string("Each conflict has a side: save, then git add ") + StringsFileName + " and go on as git says");
}

}  // namespace

bool LineConflicts(std::string_view) {
  if (LineSession.Conflicts.empty()) {
    Say(std::string("No merge conflicts in ") + StringsFileName + " as opened (vlmstr resolve reads them from git's index)");
    return true;
  }
  for (int16_t n : ConflictItems()) {
    const SlotConflict& c = *ConflictOf(n);
    if (c.HasBase) Say(SideLine("base:   ", n, c.Base.View()));
    else Say("base:   " + ItemHead(n, Shown(ItemTable[n].Name.View())) + "(none: both sides added the file)");
    Say(SideLine("ours:   ", n, c.Ours.View()));
    Say(SideLine("theirs: ", n, c.Theirs.View()));
    Say(SideLine("now:    ", n, ItemTable[n].Target->View()));
  }
  SayWhatIsLeft();
  return true;
}

bool LineResolve(std::string_view args) {
  const size_t blank = args.find(' ');
  const std::string_view word = args.substr(0, blank);
  std::string_view side = blank == std::string_view::npos ? std::string_view() : args.substr(blank + 1);
  while (!side.empty() && side.front() == ' ') side.remove_prefix(1);
  const int n = ParseItemNumber(word);
  if (n == 0)
    return Fail(word.empty() ? "Which item? (conflicts lists them)" : "No item " + QuoteName(word) + "; " + ItemRangeText());
  const int16_t item = static_cast<int16_t>(n);
  const SlotConflict* c = ConflictOf(item);
  if (!c) return Fail("Item " + std::to_string(n) + " has no merge conflict; conflicts lists them");
  const PromptSlot* taken = side == "o" || side == "ours"     ? &c->Ours
                            : side == "t" || side == "theirs" ? &c->Theirs
                            : side == "b" || side == "base"   ? &c->Base
                                                              : nullptr;
  if (!taken) return Fail("Which side? resolve " + std::to_string(n) + " ours, theirs or base (o, t, b)");
  if (taken == &c->Base && !c->HasBase) return Fail("No base: both sides added the file");
  StoreItemText(item, taken->View());
  LineSession.Taken[static_cast<size_t>(c - LineSession.Conflicts.data())] = true;
  Say(ItemLine(item));
  SayWhatIsLeft();
  return true;
}
