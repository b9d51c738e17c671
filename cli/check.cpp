// check: every problem of the two files, as the editor would meet them, without stopping.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/codecheck.h"
#include "cli/commands.h"
#include "text/output.h"
#include "cli/pipecodes.h"
#include "text/prompttext.h"
#include "cli/reffile.h"
#include "data/board_lock.h"
#include "data/git_tree.h"
#include "data/merge.h"
#include "base/halt.h"
#include "data/typedvalue.h"

namespace {

// The tally of what check found.
struct CheckTally {
  int64_t Errors;    // problems the editor refuses or that lose text
  int64_t Warnings;  // likely mistakes that the editor accepts
  bool All;          // every finding listed; else FindingsListed of each kind
};

// Counts a finding; true when it is to be listed.
bool Counted(CheckTally& tally, bool error) {
  const int64_t seen = ++(error ? tally.Errors : tally.Warnings);
  return tally.All || seen <= static_cast<int64_t>(FindingsListed);
}

void Write(const std::string& where, bool error, const std::string& message) {
  Out << where << ": " << (error ? "error: " : "warning: ") << message << '\n';
}

void Report(CheckTally& tally, const std::string& where, bool error, const std::string& message) {
  if (Counted(tally, error)) Write(where, error, message);
}

// What was not listed, one line for each kind.
void ReportMore(const CheckTally& tally) {
  if (tally.All) return;
  const int64_t listed = static_cast<int64_t>(FindingsListed);
  if (tally.Errors > listed) Out << MoreFindingsLine(tally.Errors - listed, true) << " (--all lists them all)\n";
  if (tally.Warnings > listed)
    Out << MoreFindingsLine(tally.Warnings - listed, false) << " (--all lists them all)\n";
}

std::string ItemLabel(const DefsFile& defs, int item) {
  std::string label = "item " + std::to_string(item);
  const std::string name = NameOf(defs, item);
  if (!name.empty()) label += " \"" + EncodeText(name) + "\"";
  return label;
}

// Reads the definitions, reporting each finding as it is made: memory stays bounded
// however many there are, and those not listed are not worded.
DefsFile CheckDefinitions(CheckTally& tally) {
  const std::string path = DefinitionsFileName;
  DefsReadOptions options;
  options.OnFinding = [&](const DefsFinding& f) {
    if (Counted(tally, f.IsError)) Write(DefinitionFindingPlace(f, path), f.IsError, DefinitionFindingText(f, path));
  };
  return ReadDefinitions(path, options);
}

// What --like compares with: the reference's prompts, or the built-in defaults.
struct LikeCheck {
  bool On = false;           // --like was given
  std::string Path;          // its file; empty for the built-in defaults
  ReferenceState Reference;  // the file's prompts by slot
};

// The board's codes against the reference's, prompt by prompt, as a translation must keep them.
void CheckLike(CheckTally& tally, const DefsFile& defs, const StringsRecord& record, const LikeCheck& like) {
  const std::string ref = like.Path.empty() ? "the built-in default" : QuoteName(like.Path);
  for (int item = 1; item <= RequiredItems; ++item) {
    const int slot = SlotOfItem(item);
    if (!like.Path.empty() && !like.Reference.Has[slot]) continue;
    const std::string_view theirs = like.Path.empty() ? DefaultSlotText(slot) : like.Reference.Texts[slot];
    const std::string where = std::string(StringsFileName) + ": " + ItemLabel(defs, item);
    for (const CodeFinding& f : CompareCodes(record.Prompts[slot].View(), theirs, ref))
      Report(tally, f.Column ? where + ", column " + std::to_string(f.Column) : where, f.IsError, f.Message);
  }
}

// The items whose conflicts a merge left after the record ("items 1, 5"); empty when the
// bytes after it are not that.
std::string ConflictItems(off_t size) {
  std::string bytes, error;
  std::vector<SlotConflict> conflicts;
  if (size <= static_cast<off_t>(sizeof(StringsRecord)) || !ReadWholeFile(StringsFileName, 1 << 16, bytes, error) ||
      bytes.size() <= sizeof(StringsRecord) ||
      !ReadConflictTrailer(std::string_view(bytes).substr(sizeof(StringsRecord)), conflicts))
    return "";
  std::vector<int> items;
  for (int item = 1; item <= RequiredItems; ++item)
    for (const SlotConflict& c : conflicts)
      if (c.Slot == SlotOfItem(item)) items.push_back(item);
  std::string list = items.size() == 1 ? "item " : "items ";
  for (size_t i = 0; i < items.size(); ++i) list += (i ? ", " : "") + std::to_string(items[i]);
  return list;
}

// Layouts where a reader may keep the writers out, or another user plant the lock file.
void CheckLockLayout(CheckTally& tally, const std::string& file) {
  if (const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    for (const std::string& risk : BoardLockRisks(dir, file)) Report(tally, file, false, risk);
    ::close(dir);
  }
}

void CheckStrings(CheckTally& tally, const DefsFile& defs, const LikeCheck& like) {
  const std::string file = StringsFileName;
  // Read as the editor reads it, so that the first problem is the one the editor meets.
  StringsImage image;
  image.Read = ReadBoardStrings(image.Record);
  const StringsOutcome& read = image.Read;
  if (read.Missing) {
    if (read.WriteError)
      Report(tally, file, true, "not found, and it cannot be created here (" + SystemReason(read.WriteError) +
                                    "); the editor refuses to start");
    else
      Report(tally, file, false, "not found; the editor creates it with the default prompts");
    CheckLockLayout(tally, file);
    return;
  }
  if (read.Exit == ExitUnsafeLink) {
    Report(tally, file, true,
           "the link " + QuoteName(read.Link) + " belongs to uid " + std::to_string(read.LinkOwner) +
               "; the editor does not follow it and refuses to start");
    return;
  }
  // The editor opens the file for reading and writing.
  if (read.WriteError)
    Report(tally, file, true, "cannot be opened for writing (" + SystemReason(read.WriteError) +
                                  "); the editor refuses to start");
  if (read.Exit == ExitNoStrings) {
    Report(tally, file, true, "cannot be read: " + StringsUnreadable(read));
    return;
  }
  if (read.Exit == ExitVersion) {
    Report(tally, file, true, StringsVersionMismatch(image) + "; the editor refuses it");
    // Some other file: its size and its bytes as prompts say nothing more.
    if (IsNotAStringsFile(image.Record, read.Size)) return;
  }
  constexpr size_t RecordSize = sizeof(StringsRecord);
  // What the editor only works round is a warning, so that check's verdict is the editor's;
  // --strict makes a board's CI fail on it too.
  // In a git work tree a line-end conversion is the likely cause of another size.
  const std::string git = InGitWorkTree() ? "; in this git work tree git's line-end conversion may have changed it: add \"" +
                                                KeepBytesAttribute(file) + "\" at the end of .gitattributes"
                                          : "";
  if (read.Size < static_cast<off_t>(RecordSize))
    Report(tally, file, false,
           std::to_string(read.Size) + " bytes, not " + std::to_string(RecordSize) +
               "; the editor reads what is missing as empty prompts" + git);
  else if (std::string conflicts = ConflictItems(read.Size); !conflicts.empty())
    Report(tally, file, false,
           "merge conflicts in " + conflicts + " not resolved (the sides that vlmstr merge left after the "
           "record); the editor shows our side's prompts; vlmstr resolve takes a side for each");
  else if (read.Size > static_cast<off_t>(RecordSize))
    Report(tally, file, false,
           std::to_string(read.Size) + " bytes, not " + std::to_string(RecordSize) +
               "; the editor ignores the rest and drops it at the next save" + git);
  for (int item = 1; item <= RequiredItems; ++item) {
    const int slot = SlotOfItem(item);
    const PromptSlot& prompt = image.Record.Prompts[slot];
    const std::string where = file + ": " + ItemLabel(defs, item);
    if (prompt.Len > 80)
      Report(tally, where, false,
             "length byte " + std::to_string(prompt.Len) + " (offset " + std::to_string(6 + 81 * slot) +
                 ") is above 80; the editor uses the first 80 characters");
    // Longer than the editor's line takes and than the default: set stores it, the editor
    // keeps it, but no one can type it anew there.
    if (static_cast<size_t>(item) <= defs.Items.size() && defs.Items[item - 1].TypeOk) {
      const ItemType type = defs.Items[item - 1].Type;
      const size_t line = EditorLineLength(type), length = prompt.View().size();
      const size_t builtIn = DefaultSlotText(slot).size();
      if (line > 0 && length > line && length > builtIn)
        Report(tally, where, false,
               std::to_string(length) + " characters, more than the editor's line for a " +
                   TypeKeywords[static_cast<int>(type)] + " item takes (" + std::to_string(line) +
                   ") and than the built-in default (" + std::to_string(builtIn) + ")");
    }
    for (const UnknownCode& code : UnknownPipeCodes(prompt.View()))
      Report(tally, where + ", column " + std::to_string(code.Column), false,
             "unknown pipe code " + EncodeText(code.Code) + (code.Hint.empty() ? "" : " (" + code.Hint + ")"));
  }
  if (like.On) CheckLike(tally, defs, image.Record, like);
  CheckLockLayout(tally, file);
}

constexpr CommandOption Options[] = {
    {"strict", no_argument, 's', "warnings count as errors"},
    {"all", no_argument, 'a', "every finding, not the first 20 of each kind"},
    {"like", optional_argument, 'l',
     "prompts keep the codes of REF (or the defaults)", "REF",
     ArgKind::File},
};
}  // namespace

constinit const CommandSpec CheckSpec = {"check", "", ArgKind::None, "every problem of VLM-STR.DAT and STRINGS.DAT",
                                         Options, CheckCommand};

int CheckCommand(int argc, char** argv) {
  bool strict = false;
  CheckTally tally{};
  std::vector<std::string> args;
  LikeCheck like;
  int rc = ParseCommandOptions(argc, argv, CheckSpec.Options, args, [&](int id, const char* arg) {
    if (id == 'l') {
      like.On = true;
      like.Path = arg ? arg : "";
      if (arg && !*arg) return std::string("--like= needs a file name; --like alone compares with the defaults");
    } else {
      (id == 's' ? strict : tally.All) = true;
    }
    return std::string();
  });
  if (rc >= 0) return rc;
  // "--like FILE" as two words, as a shell user writes an option's value: check takes no
  // other argument, so the one word is --like's file.
  if (like.On && like.Path.empty() && args.size() == 1 && !args[0].empty()) like.Path = args[0], args.clear();
  if (!args.empty()) return UsageError("check: no arguments (its options: --strict, --all, --like)");

  const DefsFile defs = CheckDefinitions(tally);
  if (!like.Path.empty()) {
    int exitCode = ExitOk;
    if (!ReadReferenceFile(like.Path, defs, like.Reference, exitCode)) return exitCode;
  }
  CheckStrings(tally, defs, like);
  ReportMore(tally);
  Out << static_cast<long long>(tally.Errors) << (tally.Errors == 1 ? " error, " : " errors, ")
      << static_cast<long long>(tally.Warnings)
      << (tally.Warnings == 1 ? " warning" : " warnings") << '\n';
  return tally.Errors > 0 || (strict && tally.Warnings > 0) ? ExitFound : ExitOk;
}
