// export: every prompt as a line of UTF-8 text, in item order.
#include <getopt.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/exportpo.h"
#include "text/output.h"
#include "cli/po.h"
#include "data/merge.h"
#include "base/halt.h"
#include "data/board_lock.h"
#include "data/safe_write.h"

namespace {
// Turns the prompts of a STRINGS.DAT into text and sends it to standard output, to a file or into
// a comparison. ExportCommand settles the options first, then loads the item names and the image,
// and builds the whole text in memory before it looks at the destination, so a failed load or
// conversion leaves the output file untouched. ExportLines makes the plain form, PoExportText the
// PO form, and --check hands that same text to CheckExportFile instead of writing it.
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
    {"definitions", required_argument, 'd', "the item names from DEFS, not VLM-STR.DAT", "DEFS", ArgKind::File},
};

// The definitions for the names. A textconv (--from) must not fail on them: without any,
// or with ones the editor would refuse, the items go by number.
bool LoadNamesFrom(const std::string& path, bool tolerant, DefsFile& defs) {
  defs = ReadDefinitions(path);
  if (DefinitionsUsable(defs)) return true;
  if (!tolerant) {
    ReportDefinitionErrors(defs, path);
    return false;
  }
  // A definitions file that isn't there passes in silence; one that is there but unusable gets a
  // complaint, and the export still goes on.
  if (defs.Editor.Stop != DefsStop::NotFound)
    Complain(path, "has errors (see vlmstr check); the items go by number");
  // Drops whatever was read before the trouble, so no name from a refused file reaches NameOf.
  defs.Items.clear();
  return true;
}

// The text export's lines. A file that a merge left during a conflict shows each
// conflicting item as its three sides between markers, as git marks a text file's.
std::string ExportLines(const DefsFile& defs, const StringsImage& image, const std::string& path) {
  const StringsRecord& record = image.Record;
  std::vector<SlotConflict> conflicts;
  std::string bytes, error;
  // Only a file longer than the record can carry a conflict trailer, so a plain one isn't read a
  // second time. The size is tested again on the bytes because the file is reopened by path and
  // may have changed since; substr throws if it starts past the end. If the read fails, conflicts
  // stays empty and each item shows the record's prompt.
  if (image.Read.Size > static_cast<off_t>(sizeof(StringsRecord)) && ReadWholeFile(path, 1 << 16, bytes, error) &&
      bytes.size() > sizeof(StringsRecord))
    ReadConflictTrailer(std::string_view(bytes).substr(sizeof(StringsRecord)), conflicts);
  std::string text = std::string(ExportHeader) + "\n";
  for (int item = 1; item <= RequiredItems; ++item) {
    // Items count from 1, while both Prompts and the conflicts go by slot, so the number has to be
    // converted before either is looked up.
    const int slot = SlotOfItem(item);
    const std::string name = NameOf(defs, item);
    const SlotConflict* c = nullptr;
    for (const SlotConflict& each : conflicts)
      if (each.Slot == slot) c = &each;
    if (!c) {
      text += PromptLine(item, name, record.Prompts[slot].View()) + "\n";
      continue;
    }
    // A conflicting item takes its texts from the trailer, not from the record: seven lines when
    // there is a base, five when there is none.
    text += "<<<<<<< ours\n" + PromptLine(item, name, c->Ours.View()) + "\n";
    if (c->HasBase) text += "||||||| base\n" + PromptLine(item, name, c->Base.View()) + "\n";
    text += "=======\n" + PromptLine(item, name, c->Theirs.View()) + "\n>>>>>>> theirs\n";
  }
  return text;
}
}  // namespace

constinit const CommandSpec ExportSpec = {"export", "[FILE]", ArgKind::File,
                                          "the prompts as UTF-8 text, to FILE or standard output", Options,
                                          ExportCommand};

int ExportCommand(int argc, char** argv) {
  std::string from = StringsFileName, check, defsPath = DefinitionsFileName;
  // poOnly notes that an option needing --po was seen. It is tested after the parse, so --language
  // de --po and --po --language de both work.
  bool po = false, checking = false, poOnly = false, fromGiven = false;
  PoExportOptions poOptions;
  std::vector<std::string> args;
  // The callback answers with an error text, empty when the option is accepted. A result of 0 or
  // more is the exit code to leave with; a negative one means carry on.
  int rc = ParseCommandOptions(argc, argv, ExportSpec.Options, args, [&](int id, const char* arg) {
    switch (id) {
      case 'p': po = true; break;
      case 's': poOptions.SourcePath = arg, poOnly = true; break;
      case 't': poOptions.Template = true, poOnly = true; break;
      case 'c': check = arg, checking = true; break;
      case 'd': defsPath = arg; break;
      case 'l':
        if (!PoLanguageValid(arg)) return "--language: " + QuoteName(arg) + " is no language code (de, pt_BR, sr@latin)";
        poOptions.Language = arg, poOnly = true;
        break;
      // Of the letters in Options only 'f' is left for this branch. An option added to the table
      // without a case of its own would be taken as --from.
      default: from = arg, fromGiven = true;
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
  // Only a plain --from export tolerates bad definitions. With --po or --check added, the same
  // file ends the command with ExitDefinitions.
  if (!LoadNamesFrom(defsPath, fromGiven && !po && !checking, defs)) return ExitDefinitions;
  if (!LoadImage(from, image, exitCode)) return exitCode;

  std::string text;
  if (po) {
    if (!PoExportText(defs, image.Record, poOptions, text, exitCode)) return exitCode;
  } else {
    text = ExportLines(defs, image, from);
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
  if (IsBoardLockName(path)) {
    Complain(path, std::string("is a board's lock file ") + StringsLockName + ", which export does not write over; nothing written");
    return ExitFileError;
  }
  // The result is 0 on success, else an errno value that strerror can word.
  if (const int err = SafeWriteFile(path, text)) {
    Complain(path, std::strerror(err));
    return ExitFileError;
  }
  return ExitOk;
}
