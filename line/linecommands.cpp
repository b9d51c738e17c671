// The line mode's table of commands, and the dispatch and help that read it.
#include "line/linecommands.h"

#include <algorithm>
#include <string>

#include "line/linesession.h"
#include "base/quote.h"

namespace {

// Declared ahead because Table needs its address, while its body further down loops over Table.
bool LineHelp(std::string_view);

// The width of help's first column: a command's word and what may follow it.
constexpr size_t HelpColumn = 18;

// Help prints the rows in this order, and RunLineCommand takes the first row whose name equals the
// typed word, so a new command needs just a row here. The lambdas bind the flag that tells pairs
// such as save and save! apart.
constexpr LineCommand Table[] = {
    {"list", "[RANGE]", LineArgs::Trimmed, "the prompts: number, name, the prompt with its codes (RANGE: 12 or 1-18)",
     LineList},
    {"show", "ITEM", LineArgs::Trimmed, "an item's name, help line, type and range, prompt and its default", LineShow},
    {"set", "ITEM TEXT", LineArgs::AsTyped,
     "stores TEXT (as typed, or \"in quotes\" with the escapes \\\" \\\\ \\xHH; \"\" empties it)", LineSet},
    {"default", "ITEM", LineArgs::Trimmed, "puts the built-in default back", LineDefault},
    {"find", "[TEXT]", LineArgs::Trimmed, "the next item whose name, help line or prompt holds TEXT; an item number",
     LineFind},
    {"changes", "[default]", LineArgs::Trimmed, "what differs from the file as loaded (or from the built-in defaults)",
     LineChanges},
    {"conflicts", "", LineArgs::None, "the merge conflicts the file holds: base, ours, theirs and now of each",
     LineConflicts},
    {"resolve", "ITEM SIDE", LineArgs::Trimmed, "takes ours, theirs or the base (o, t, b) for a conflicting item",
     LineResolve},
    {"undo", "", LineArgs::None, "takes back the last change", [](std::string_view) { return LineUndo(false); }},
    {"redo", "", LineArgs::None, "makes the change undone last again", [](std::string_view) { return LineUndo(true); }},
    {"save", "", LineArgs::None, "saves STRINGS.DAT", [](std::string_view) { return LineSave(false); }},
    {"save!", "", LineArgs::None, "saves STRINGS.DAT also over a file that changed on disk",
     [](std::string_view) { return LineSave(true); }},
    {"quit", "", LineArgs::None, "leaves", [](std::string_view) { return LineQuit(false); }},
    {"quit!", "", LineArgs::None, "leaves also with unsaved changes", [](std::string_view) { return LineQuit(true); }},
    {"codes", "", LineArgs::None, "the pipe codes a prompt may carry, and the colours", LineCodes},
    {"help", "", LineArgs::None, "this list", LineHelp},
    {"?", "", LineArgs::None, "this list", LineHelp},
};

bool LineHelp(std::string_view) {
  for (const LineCommand& c : Table) {
    std::string head(c.Name);
    if (!c.Args.empty()) head += ' ' + std::string(c.Args);
    // Pads to the column but keeps at least one blank before the help text: "changes [default]"
    // has 17 characters and becomes 18, while a head of 18 or more would grow by one.
    head.resize(std::max(head.size() + 1, HelpColumn), ' ');
    Say(head + std::string(c.Help));
  }
  return true;
}

// Strips blanks only, not tabs; the result is a view into the caller's text, and empty if that was
// all blanks.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

const std::span<const LineCommand> LineCommands = Table;

// Names must match whole and in the same case. An empty or blank line gives an empty word, which
// matches no row and ends in the failure at the bottom.
bool RunLineCommand(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  // Without a blank the test is needed: npos + 1 wraps to 0, and the whole line would become its
  // own arguments.
  const std::string_view args = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  for (const LineCommand& c : Table) {
    if (c.Name != word) continue;
    // Trailing blanks can belong to the text being stored, so "set 5 a " must reach LineSet with
    // its last blank; LineSet skips those before the item number itself.
    if (c.Takes == LineArgs::AsTyped) return c.Run(args);
    const std::string_view trimmed = Trimmed(args);
    // Checked after trimming, so "save  " still runs and "save x" is refused.
    if (c.Takes == LineArgs::None && !trimmed.empty()) return Fail(std::string(word) + " takes nothing");
    return c.Run(trimmed);
  }
  return Fail("Unknown command " + QuoteName(word) + "; help lists the commands");
}
