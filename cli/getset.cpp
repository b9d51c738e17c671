// get ITEM: the prompt as one line of the text format; set ITEM TEXT: one prompt stored as
// the editor's edit of that item stores it, saved as import saves.
#include "text/giventext.h"

#include <algorithm>

#include "cli/commands.h"
#include "cli/importsave.h"
#include "text/output.h"
#include "text/prompttext.h"
#include "data/itemtable.h"
#include "data/merge.h"
#include "data/typedvalue.h"
#include "base/halt.h"
#include "base/quote.h"

namespace {

// Reads or changes a single prompt of the board's STRINGS.DAT. GetCommand loads the image and
// prints the item's slot. SetCommand sorts out its arguments, converts TEXT, and then works
// through the shared ItemTable: FillItemTable and BindItemTable have to run before the value is
// checked or assigned, because Target leads into the local record that SaveBoardStrings writes at
// the end. Each refusal on the way returns before that save, so the file stays as it was.
enum { RawOption = 'r', EscapedOption = 'e', DefaultOption = 'd', NoBackupOption = 'B' };

constexpr CommandOption GetOptions[] = {
    {"raw", no_argument, RawOption, "the prompt's bytes as they are, no quotes or escapes"},
};
constexpr CommandOption SetOptions[] = {
    {"escaped", no_argument, EscapedOption, "TEXT with the escapes \\xHH \\\" \\\\ (as get writes it)"},
    {"raw", no_argument, RawOption, "TEXT's bytes stored as they are (code page 437)"},
    {"default", no_argument, DefaultOption, "put the built-in default back (no TEXT)"},
    {"no-backup", no_argument, NoBackupOption, "save without writing STRINGS.BAK"},
};

std::string ItemArgError(const char* command, const std::string& given) {
  return std::string(command) + ": no item " + QuoteName(given) + "; " + ItemRangeText();
}

// A negative number ("-5", "-$1F"): a TEXT for an Int item, not an option.
bool IsNegativeNumber(std::string_view arg) {
  // A lone "-" is too short to be a number and stays an ordinary word.
  if (arg.size() < 2 || arg[0] != '-') return false;
  const bool hex = arg[1] == '$';
  // "-$1F" leaves "1F", where letters count as hex digits; "-1F" leaves the same digits without
  // the $ and is refused at the F. "-$" leaves nothing and is refused too.
  const std::string_view digits = arg.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))) return false;
  return true;
}

}  // namespace

constinit const CommandSpec GetSpec = {"get", "ITEM", ArgKind::Item, "prints one prompt in the text format",
                                       GetOptions, GetCommand};
constinit const CommandSpec SetSpec = {"set", "ITEM [TEXT]", ArgKind::Item,
                                       "stores TEXT as typed (UTF-8, no escapes), by ITEM's type", SetOptions,
                                       SetCommand};

int GetCommand(int argc, char** argv) {
  bool raw = false;
  std::vector<std::string> args;
  // GetOptions has a single entry, so the id isn't looked at; a second option would need a test
  // here.
  int rc = ParseCommandOptions(argc, argv, GetSpec.Options, args, [&](int, const char*) {
    raw = true;
    return std::string();
  });
  if (rc >= 0) return rc;
  if (args.size() != 1) return UsageError(args.empty() ? "get: which item?" : "get: one item at a time");
  const int n = ParseItemNumber(args[0]);
  if (n == 0) return UsageError(ItemArgError("get", args[0]));
  StringsImage image;
  int exitCode = ExitOk;
  if (!LoadImage(StringsFileName, image, exitCode)) return exitCode;
  const std::string_view prompt = image.Record.Prompts[SlotOfItem(n)].View();
  // Even the raw form gets a line end after the prompt's bytes.
  if (raw) Out << prompt << '\n';
  else Out << '"' << EncodeText(prompt) << "\"\n";
  return ExitOk;
}

int SetCommand(int argc, char** argv) {
  TextForm form = TextForm::Plain;
  bool toDefault = false, noBackup = false, formTwice = false;
  // getopt would take a negative number for an option: each one (before a "--") stands in
  // the parse as a word of its own and is given back as the TEXT it is.
  std::vector<char*> words(argv, argv + argc);
  std::vector<std::string> standIns;
  standIns.reserve(static_cast<size_t>(argc));
  std::vector<std::pair<const char*, const char*>> negatives;  // stand-in, the argument
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (IsNegativeNumber(argv[i])) {
      // "-5" goes into the parse as "n-5", which has no leading dash and so passes as a plain
      // word.
      standIns.push_back(std::string("n") + argv[i]);
      words[static_cast<size_t>(i)] = standIns.back().data();
      negatives.emplace_back(words[static_cast<size_t>(i)], argv[i]);
    }
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, words.data(), SetSpec.Options, args, [&](int id, const char*) {
    if (id == DefaultOption) toDefault = true;
    if (id == NoBackupOption) noBackup = true;
    if (id == RawOption || id == EscapedOption) {
      const TextForm chosen = id == RawOption ? TextForm::Raw : TextForm::Escaped;
      // Giving the same form twice is harmless; only a mix such as --raw --escaped sets the flag.
      // It is reported after the parse.
      if (form != TextForm::Plain && form != chosen) formTwice = true;
      form = chosen;
    }
    return std::string();
  });
  if (rc >= 0) return rc;
  // The arguments are the last words of the array as the parse left it, in order.
  for (size_t k = 0; k < args.size(); ++k)
    for (const auto& [standIn, given] : negatives)
      if (words[static_cast<size_t>(argc) - args.size() + k] == standIn) args[k] = given;
  if (formTwice) return UsageError("set: --escaped and --raw exclude each other");
  if (args.empty()) return UsageError("set: which item?");
  const int n = ParseItemNumber(args[0]);
  if (n == 0) return UsageError(ItemArgError("set", args[0]));
  if (toDefault && args.size() != 1) return UsageError("set: --default takes no TEXT");
  if (!toDefault && args.size() != 2)
    return UsageError(args.size() < 2 ? "set: which text? (or --default)" : "set: one TEXT (quote it for the shell)");

  std::string text, error;
  // TEXT is converted before any definitions or board data are read, so a malformed one fails
  // early.
  if (!toDefault && !ReadGivenText(args[1], form, text, error)) {
    Complain("set: item " + args[0] + ": " + error + "; nothing written");
    return ExitFound;
  }
  DefsFile defs;
  if (!LoadNames(defs)) return ExitDefinitions;
  FillItemTable(defs);

  std::string message;
  int exitCode = ExitOk;
  StringsRecord record;
  bool fresh = false;
  if (!ReadImportTarget(false, record, fresh, message, exitCode)) {
    Complain(message);
    return exitCode;
  }
  // Has to follow the read and name the same record that is saved below: the Assign through Target
  // changes this local variable, and the table's pointers into it are of no use once the function
  // returns.
  BindItemTable(record);
  const int16_t item = static_cast<int16_t>(n);
  TypedValue value;
  if (toDefault) {
    value.Text = std::string(DefaultSlotText(SlotOfItem(n)));
    // The default doesn't go through CheckWholeValue; it is stored only when it differs from the
    // prompt now in the record.
    value.Store = value.Text != ItemTable[item].Target->View();
  } else {
    value = CheckWholeValue(item, text);
  }
  if (!value.Ok()) {
    Complain("set: " + value.Said + "; nothing written");
    return ExitFound;
  }
  // An unchanged prompt ends here without a save, and so without a new backup. A fresh record goes
  // on even then, so that the file gets created: set 5 --default on a board without one reports
  // that it was created and that item 5 is unchanged.
  if (!value.Store && !fresh) {
    Out << StringsFileName << ": item " << n << " unchanged\n";
    return ExitOk;
  }
  if (value.Store) ItemTable[item].Target->Assign(value.Text);
  // A file that a merge left in conflict: the save drops the sides kept after the record.
  const std::vector<SlotConflict> conflicts = FileConflicts(StringsFileName);
  if (!SaveBoardStrings(record, noBackup, message, exitCode)) {
    Complain(message);
    return exitCode;
  }
  // Said only once the save has succeeded, since until then the file still holds the other sides.
  if (!conflicts.empty())
    Complain(std::string("set: ") + StringsFileName + ": the merge conflicts in " + ConflictItemWords(conflicts) +
             " keep our side's prompt; git's index still has the sides: vlmstr resolve takes a side for each");
  // Gives each line of the note its own prefix. For "a\nb" the first round ends at 1 and the next
  // starts at 2; there find meets no line end, min turns npos into the size 3, and at becomes 4,
  // which stops the loop. An empty note prints nothing.
  for (size_t at = 0; at < value.SaidNote.size();) {
    const size_t end = std::min(value.SaidNote.find('\n', at), value.SaidNote.size());
    Complain("set: item " + std::to_string(n) + ": " + value.SaidNote.substr(at, end - at));
    at = end + 1;
  }
  // Store can be false here only for a fresh record, hence the "unchanged" beside "created from
  // the defaults".
  Out << StringsFileName << ": " << (fresh ? "created from the defaults; " : "") << "item " << n
      << (value.Store ? " set" : " unchanged") << "\n";
  return ExitOk;
}
