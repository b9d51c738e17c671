// export: every prompt as a line of UTF-8 text, in item order.
#include <getopt.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/exportpo.h"
#include "text/output.h"
#include "cli/po.h"
#include "data/safe_write.h"
#include "screen/halt.h"

namespace {
constexpr CommandOption Options[] = {
    {"from", required_argument, 'f', "read STRINGS, a file in STRINGS.DAT format", "STRINGS",
     ArgKind::File},
    {"po", no_argument, 'p', "a PO file: msgid the source, msgstr the board's prompt"},
    {"source", required_argument, 's', "with --po: the msgids from OTHER, a STRINGS.DAT",
     "OTHER", ArgKind::File},
    {"language", required_argument, 'l', "with --po: the Language: of the header (de, pt_BR)", "LL"},
    {"template", no_argument, 't', "with --po: every msgstr empty (a POT)"},
    {"check", required_argument, 'c', "exit 0 if FILE is what export writes now, else 1",
     "FILE", ArgKind::File},
};
}  // namespace

constinit const CommandSpec ExportSpec = {"export", "[FILE]", ArgKind::File,
                                          "the prompts as UTF-8 text, to FILE or standard output", Options,
                                          ExportCommand};

int ExportCommand(int argc, char** argv) {
  std::string from = StringsFileName, check;
  bool po = false, checking = false, poOnly = false;
  PoExportOptions poOptions;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, ExportSpec.Options, args, [&](int id, const char* arg) {
    switch (id) {
      case 'p': po = true; break;
      case 's': poOptions.SourcePath = arg, poOnly = true; break;
      case 't': poOptions.Template = true, poOnly = true; break;
      case 'c': check = arg, checking = true; break;
      case 'l':
        if (!PoLanguageValid(arg)) return "--language: " + QuoteName(arg) + " is no language code (de, pt_BR, sr@latin)";
        poOptions.Language = arg, poOnly = true;
        break;
      default: from = arg;
    }
    return std::string();
  });
  if (rc >= 0) return rc;
  if (poOnly && !po) return UsageError("export: --source, --language and --template go with --po");
  if (args.size() > 1) return UsageError("export: one output file at most");
  if (checking && !args.empty()) return UsageError("export: --check compares FILE and writes nothing");

  DefsFile defs;
  StringsImage image;
  int exitCode = ExitOk;
  if (!LoadBoard(from, defs, image, exitCode)) return exitCode;

  std::string text;
  if (po) {
    if (!PoExportText(defs, image.Record, poOptions, text, exitCode)) return exitCode;
  } else {
    text = std::string(ExportHeader) + "\n";
    for (int item = 1; item <= RequiredItems; ++item)
      text += PromptLine(item, NameOf(defs, item), image.Record.Prompts[SlotOfItem(item)].View()) + "\n";
  }
  if (checking) return CheckExportFile(check, text, po, defs);

  if (args.empty() || args[0] == "-") {
    Out << text;
    return ExitOk;
  }
  const std::string& path = args[0];
  // Text over a board's STRINGS.DAT would leave the board unreadable.
  if (IsBoardStringsName(path)) {
    Complain(path, std::string("is a board's ") + StringsFileName + ", which export does not write over; nothing written");
    return ExitFileError;
  }
  if (const int err = SafeWriteFile(path, text)) {
    Complain(path, std::strerror(err));
    return ExitFileError;
  }
  return ExitOk;
}
