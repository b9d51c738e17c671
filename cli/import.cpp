// import: sets the prompts that a text file lists, and only those.
#include <cstring>
#include <map>

#include "cli/commands.h"
#include "text/importparse.h"
#include "cli/importpo.h"
#include "cli/po.h"
#include "cli/importsave.h"
#include "text/output.h"
#include "text/prompttext.h"
#include "base/halt.h"

namespace {

// One limit, in bytes, for a named file and for standard input alike: 1,048,576.
constexpr size_t ImportLimit = 1024 * 1024;

constexpr CommandOption Options[] = {
    {"dry-run", no_argument, 'n', "list what would change, write nothing"},
    {"strict", no_argument, 's', "a PO translation that lost a code is an error"},
    {"no-backup", no_argument, 'B', "save even when STRINGS.BAK cannot be written"},
    {"all", no_argument, 'a', "every error of FILE, not the first 20 of each kind"},
};
}  // namespace

constinit const CommandSpec ImportSpec = {"import", "FILE", ArgKind::File, "sets the prompts that FILE lists",
                                          Options, ImportCommand};

int ImportCommand(int argc, char** argv) {
  bool dryRun = false, strict = false, noBackup = false, all = false;
  std::vector<std::string> args;
  // A negative result means the options were read and the command goes on; zero or more is
  // returned at once as the exit code. Any id the chain does not name sets dryRun, so a new option
  // needs its own branch here.
  int rc = ParseCommandOptions(argc, argv, ImportSpec.Options, args, [&](int id, const char*) {
    (id == 's' ? strict : id == 'B' ? noBackup : id == 'a' ? all : dryRun) = true;
    return std::string();
  });
  if (rc >= 0) return rc;
  if (args.size() != 1) return UsageError(args.empty() ? "import: which file?" : "import: one file at a time");
  const std::string& path = args[0];

  DefsFile defs;
  if (!LoadNames(defs)) return ExitDefinitions;
  std::string text, error;
  // "-" is standard input, read from where it stands to its end, whatever it is.
  if (!(path == "-" ? ReadStandardInput(ImportLimit, text, error) : ReadWholeFile(path, ImportLimit, text, error))) {
    Complain(path, error);
    return ExitFileError;
  }
  std::vector<ImportLine> lines;
  // A PO file is known by its content, whatever its name.
  const bool parsed = LooksLikePo(text) ? ParsePoImport(path, text, defs, strict, lines, true, all)
                                        : ParseImport(path, text, defs, lines, all);
  // STRINGS.DAT has not been opened yet, so a failed parse sets no prompt at all. lines may
  // already hold prompts at this point and must not be used.
  if (!parsed) {
    Complain(path, "nothing imported");
    return ExitFound;
  }

  std::string message;
  int exitCode = ExitOk;
  StringsImage image;
  bool fresh = false;
  // dryRun is passed as look: true just reads the file, false opens the editor's session with its
  // lock, which SaveBoardStrings below relies on.
  if (!ReadImportTarget(dryRun, image.Record, fresh, message, exitCode)) {
    Complain(message);
    return exitCode;
  }

  int changed = 0;
  for (const ImportLine& line : lines) {
    PromptSlot& slot = image.Record.Prompts[SlotOfItem(line.Item)];
    // An equal prompt is skipped and not counted: of three listed with one already in place, a
    // save reports "2 prompts changed (3 listed)".
    if (slot.View() == line.Prompt) continue;
    ++changed;
    // This must come before Assign, while the slot still holds the old text.
    if (dryRun) WriteChange(line.Item, NameOf(defs, line.Item), slot.View(), line.Prompt);
    slot.Assign(line.Prompt);
  }
  const std::string counts = std::to_string(changed) + (changed == 1 ? " prompt" : " prompts");
  const std::string listed = " (" + std::to_string(lines.size()) + " listed)";
  if (dryRun) {
    Out << StringsFileName << ": " << counts << " would change" << listed << "; nothing written\n";
    return ExitOk;
  }
  // A fresh record is saved even when no prompt differs from its default, so that the missing
  // STRINGS.DAT is created.
  if (changed == 0 && !fresh) {
    Out << StringsFileName << ": no prompt changed" << listed << "\n";
    return ExitOk;
  }
  if (!SaveBoardStrings(image.Record, noBackup, message, exitCode)) {
    Complain(message);
    return exitCode;
  }
  Out << StringsFileName << ": " << (fresh ? "created from the defaults; " : "") << counts << " changed" << listed
      << "\n";
  return ExitOk;
}
