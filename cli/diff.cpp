// diff: the prompts that differ from the built-in defaults or from another STRINGS.DAT.
#include "cli/commands.h"
#include "text/output.h"
#include "base/halt.h"

constinit const CommandSpec DiffSpec = {"diff", "[OTHER]", ArgKind::File,
                                        "the prompts that differ from the defaults (or OTHER)", {}, DiffCommand};

int DiffCommand(int argc, char** argv) {
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, DiffSpec.Options, args, [](int, const char*) { return std::string(); });
  if (rc >= 0) return rc;
  if (args.size() > 1) return UsageError("diff: one other file at most");

  // defs is filled along with the board because WriteChange needs the item's name from it.
  DefsFile defs;
  StringsImage board, other;
  int exitCode = ExitOk;
  if (!LoadBoard(StringsFileName, defs, board, exitCode)) return exitCode;
  if (!args.empty() && !LoadImage(args[0], other, exitCode)) return exitCode;

  int differ = 0;
  for (int item = 1; item <= RequiredItems; ++item) {
    const int slot = SlotOfItem(item);
    // The defaults or OTHER are the old side and the board the new one. The old side is a string
    // because both branches need one type, while the new side is only a view into board.
    const std::string before = args.empty() ? std::string(DefaultSlotText(slot)) : other.Record.Prompts[slot].Str();
    const std::string_view after = board.Record.Prompts[slot].View();
    if (before == after) continue;
    ++differ;
    WriteChange(item, NameOf(defs, item), before, after);
  }
  // A difference is answered as ExitFound, so a script can tell it from equal files without
  // reading the output.
  return differ ? ExitFound : ExitOk;
}
