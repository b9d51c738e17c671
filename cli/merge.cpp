// merge: a three-way merge of STRINGS.DAT prompt by prompt, as git's merge driver.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "cli/commands.h"
#include "data/board_lock.h"
#include "data/safe_write.h"
#include "cli/importsave.h"
#include "text/output.h"
#include "text/prompttext.h"
#include "data/git_tree.h"
#include "data/merge.h"
#include "base/halt.h"

namespace {

constexpr CommandOption Options[] = {
    {"output", required_argument, 'o', "write the result to OUT, not to OURS", "OUT", ArgKind::File, nullptr, 'o'},
    {"no-backup", no_argument, 'B', "save even when STRINGS.BAK cannot be written"},
    {"path", required_argument, 'p', "the file as git names it (%P): its VLM-STR.DAT, its name", "PATH", ArgKind::File},
};

// Whether the bytes of the file after its record are what a merge leaves for its conflicts.
bool HasConflictTrailer(const std::string& path) {
  std::string bytes, error;
  std::vector<SlotConflict> conflicts;
  return ReadWholeFile(path, 1 << 16, bytes, error) && bytes.size() > sizeof(StringsRecord) &&
         ReadConflictTrailer(std::string_view(bytes).substr(sizeof(StringsRecord)), conflicts);
}

// Reads one of the three files whole; an empty base is none (has is cleared). The messages
// name it as shown (git's temporary files go by the board's path and the side).
bool ReadSide(const std::string& path, const std::string& shown, bool isBase, StringsRecord& record, bool& has,
              int& exitCode) {
  const StringsOutcome read = ReadNamedStrings(path, record);
  has = true;
  if (isBase && read.Size == 0 && (read.Ok() || read.Exit == ExitVersion)) {
    has = false;
    return true;
  }
  if (!read.Ok() && read.Exit != ExitVersion) {
    Complain(shown + ": " + (read.Missing ? "No such file or directory" : read.Reason.empty() ? "cannot be read" : read.Reason));
    exitCode = ExitFileError;
    return false;
  }
  // A file that a merge left during a conflict, committed as it was: its record.
  if (read.Size > static_cast<off_t>(sizeof(StringsRecord)) && HasConflictTrailer(path)) return true;
  if (read.Size != static_cast<off_t>(sizeof(StringsRecord))) {
    Complain(shown + ": " + std::to_string(read.Size) + " bytes, not the " + std::to_string(sizeof(StringsRecord)) +
             " of a STRINGS.DAT; nothing merged");
    exitCode = ExitVersion;
    return false;
  }
  return true;
}

// Writes the record (and the conflicts' sides after it) to a file that is not a board's,
// whole or not at all.
bool WriteRecord(const std::string& path, const StringsRecord& record, const std::string& trailer, int& exitCode) {
  if (IsBoardLockName(path)) {
    Complain(path, std::string("is a board's lock file ") + StringsLockName + ", which merge does not write over; nothing written");
    exitCode = ExitFileError;
    return false;
  }
  const std::string bytes = std::string(reinterpret_cast<const char*>(&record), sizeof record) + trailer;
  if (const int err = SafeWriteFile(path, bytes)) {
    Complain(path, std::strerror(err));
    exitCode = ExitFileError;
    return false;
  }
  return true;
}

}  // namespace

constinit const CommandSpec MergeSpec = {"merge", "BASE OURS THEIRS", ArgKind::File,
                                         "three-way merge of STRINGS.DAT (a git merge driver)", Options,
                                         MergeCommand};

int MergeCommand(int argc, char** argv) {
  std::string out, shownPath;
  bool hasOut = false, noBackup = false;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, MergeSpec.Options, args, [&](int id, const char* arg) {
    if (id == 'B')
      noBackup = true;
    else if (id == 'p')
      shownPath = arg;
    else
      out = arg, hasOut = true;
    return std::string();
  });
  if (rc >= 0) return rc;
  if (args.size() != 3) return UsageError("merge: three files: BASE OURS THEIRS");
  if (!hasOut) out = args[1];
  if (out.empty()) return UsageError("merge: -o needs a file name");

  // The names are for the report only. git runs its driver at the top of the work tree:
  // the board's VLM-STR.DAT is the one beside the file's path there. Without it the items
  // go by number.
  const size_t slash = shownPath.rfind('/');
  const std::string defsPath =
      slash == std::string::npos ? DefinitionsFileName : shownPath.substr(0, slash + 1) + DefinitionsFileName;
  DefsFile defs = ReadDefinitions(defsPath);
  if (!DefinitionsUsable(defs)) defs.Items.clear();
  StringsRecord records[3];
  bool has[3];
  int exitCode = ExitOk;
  // The sides as git shows them: the board's path and the side, never git's temporary files.
  // Where one cannot be merged, the file keeps our side, and git's own commands take one whole.
  std::string sides[3];
  for (int i = 0; i < 3; ++i)
    sides[i] = shownPath.empty() ? QuoteName(args[i])
                                 : QuoteName(shownPath) + " (" + (i == 0 ? "base" : i == 1 ? "ours" : "theirs") + ")";
  const std::string name = QuoteName(shownPath.empty() ? out : shownPath);
  const std::string word = ShellWord(shownPath.empty() ? out : shownPath);  // in a command line
  auto nextTakeOneWhole = [&] {
    if (!shownPath.empty())
      Complain("next: " + name + " keeps our side; git checkout --theirs " + word +
               " takes theirs whole, then git add " + word + " and go on as git says");
  };
  for (int i = 0; i < 3; ++i)
    if (!ReadSide(args[i], sides[i], i == 0, records[i], has[i], exitCode)) {
      nextTakeOneWhole();
      return exitCode;
    }
  MergeResult merged;
  if (!MergeStrings(has[0] ? &records[0] : nullptr, records[1], records[2], merged)) {
    Complain("merge: " + sides[0] + ", " + sides[1] + " and " + sides[2] + " are not all of one version; nothing merged");
    nextTakeOneWhole();
    return ExitVersion;
  }

  if (std::string boardDir; IsBoardStringsName(out, &boardDir)) {
    // A board's own file (this one's, or another's): locked and saved in its directory as
    // F10 saves it, STRINGS.BAK kept.
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (boardDir != "." && ::chdir(boardDir.c_str()) != 0) {
      Complain(boardDir, std::strerror(errno));
      if (here >= 0) ::close(here);
      return ExitFileError;
    }
    StringsRecord current;
    bool fresh = false;
    std::string message;
    const bool saved = ReadImportTarget(false, current, fresh, message, exitCode) &&
                       SaveBoardStrings(merged.Record, noBackup, message, exitCode);
    if (here >= 0) {
      (void)!::fchdir(here);
      ::close(here);
    }
    if (!saved) {
      Complain(boardDir == "." ? message : QuoteName(boardDir) + ": " + message);
      return exitCode;
    }
  } else if (!WriteRecord(out, merged.Record,
                          ConflictTrailer(has[0] ? &records[0] : nullptr, records[1], records[2], merged.ConflictSlots),
                          exitCode)) {
    return exitCode;
  }

  // Each conflict in item order, as three lines of the text format.
  int itemOfSlot[PromptCount] = {};
  for (int item = 1; item <= RequiredItems; ++item) itemOfSlot[SlotOfItem(item)] = item;
  std::vector<int> items;
  for (int slot : merged.ConflictSlots) items.push_back(itemOfSlot[slot]);
  std::sort(items.begin(), items.end());
  for (int item : items) {
    const int slot = SlotOfItem(item);
    const std::string name = NameOf(defs, item);
    if (has[0]) Out << "base:   " << PromptLine(item, name, records[0].Prompts[slot].View()) << '\n';
    else Out << "base:   " << ItemHead(item, EncodeText(name)) << "(none: both sides added the file)\n";
    Out << "ours:   " << PromptLine(item, name, records[1].Prompts[slot].View()) << '\n';
    Out << "theirs: " << PromptLine(item, name, records[2].Prompts[slot].View()) << '\n';
  }
  if (merged.ConflictSlots.empty()) return ExitOk;
  // The board as git shows it, never git's temporary file; then what to do next.
  const size_t n = merged.ConflictSlots.size();
  Complain("merge: " + std::to_string(n) + (n == 1 ? " conflict" : " conflicts") + " in " + name +
           ", which keeps our side's prompt for " + (n == 1 ? "it" : "each"));
  Complain("next: git diff shows " + std::string(n == 1 ? "it" : "them") + "; vlmstr resolve " + word +
           " (or git mergetool) takes a side for each, then git add " + word + " and go on as git says");
  return ExitFound;
}
