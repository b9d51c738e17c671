// show: the prompts in their colours, whole.
#include <unistd.h>

#include <cstdlib>

#include "cli/commands.h"
#include "text/giventext.h"
#include "text/output.h"
#include "cli/render.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "base/quote.h"

// Prints the chosen prompts in the order asked for, with or without colour. ShowCommand reads the
// options, then passes each remaining argument to AddItems, which turns a number or a range into
// item numbers; with no arguments it takes 1 to RequiredItems. Arguments are checked before the
// board is loaded, so a bad one ends in a usage error first. AddItems appends only once both ends
// have passed, so a refused argument adds nothing to the list.
bool AddItems(const std::string& arg, std::vector<int>& items) {
  // The search starts at the second character, so in "-3" the dash is no separator and the digit
  // check refuses the whole.
  const size_t dash = arg.find('-', 1);
  auto number = [](std::string_view t, int& n) {
    // Two digits at most keep atoi within range; "7-" fails here, its second half being empty.
    if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
    n = std::atoi(std::string(t).c_str());
    return n >= 1 && n <= RequiredItems;
  };
  int from = 0, to = 0;
  if (dash == std::string::npos) {
    if (!number(arg, from)) return false;
    to = from;
  } else if (!number(std::string_view(arg).substr(0, dash), from) ||
             !number(std::string_view(arg).substr(dash + 1), to) || to < from) {
    return false;
  }
  // Repeats are kept: the arguments 3 and 1-3 give 3, 1, 2, 3.
  for (int i = from; i <= to; ++i) items.push_back(i);
  return true;
}

namespace {

constexpr CommandOption Options[] = {
    {"color", optional_argument, 'c', "auto (the default: on a terminal), always, never",
     "WHEN", ArgKind::Choice, "auto always never"},
    {"colour", optional_argument, 'c', nullptr, "WHEN", ArgKind::Choice, "auto always never"},
};
}  // namespace

constinit const CommandSpec ShowSpec = {"show", "[ITEM...]", ArgKind::Item,
                                        "the prompts in their colours; an ITEM is 7 or 1-18", Options, ShowCommand};

int ShowCommand(int argc, char** argv) {
  enum class When { Auto, Always, Never } when = When::Auto;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, ShowSpec.Options, args, [&](int, const char* arg) {
    // A bare --color has no argument and means always, while leaving the option out means auto.
    const std::string v = arg ? arg : "always";
    if (v == "auto") when = When::Auto;
    else if (v == "always") when = When::Always;
    else if (v == "never") when = When::Never;
    else return "--color is auto, always or never, not " + v;
    return std::string();
  });
  if (rc >= 0) return rc;
  std::vector<int> items;
  for (const std::string& arg : args)
    if (!AddItems(arg, items)) return UsageError("show: no item " + QuoteName(arg) + " (" + ItemRangeText() + ")");
  if (items.empty())
    for (int i = 1; i <= RequiredItems; ++i) items.push_back(i);

  const char* noColour = std::getenv("NO_COLOR");
  // NO_COLOR counts only under auto, and only when not empty; always overrides both it and the
  // terminal check.
  const bool colour = when == When::Always ||
                      (when == When::Auto && ::isatty(Out.Fd) && !(noColour && *noColour));
  // The glyphs as the editor's screen shows them under this locale.
  const bool utf8 = NamesUtf8Locale();
  DefsFile defs;
  StringsImage image;
  int exitCode = ExitOk;
  if (!LoadBoard(StringsFileName, defs, image, exitCode)) return exitCode;
  for (int item : items) {
    Out << ItemHead(item, GlyphText(NameOf(defs, item), utf8))
        << RenderPromptFully(image.Record.Prompts[SlotOfItem(item)].View(), colour, utf8) << '\n';
  }
  return ExitOk;
}
