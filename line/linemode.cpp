// The line mode's session: the board loaded and locked as the editor loads it, then one
// command a line read with plain read(2) calls (a terminal stays in its own canonical
// mode, so its erase and kill keys work), every answer plain text ending with a status
// line a listener can wait for.
#include "line/linemode.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "text/boardtext.h"
#include "text/giventext.h"
#include "text/output.h"
#include "text/prompttext.h"
#include "data/changes.h"
#include "data/finditem.h"
#include "data/itemtable.h"
#include "data/numbers.h"
#include "data/strings_store.h"
#include "data/typedvalue.h"
#include "data/undo.h"
#include "screen/halt.h"
#include "screen/terminal.h"

namespace {

struct LineModeState {
  StringsRecord Saved;      // the prompts as they are on disk: as loaded, then as last saved
  std::string Pending;      // bytes read and not yet taken as a line
  bool InputEnded;          // read(2) gave the end of the input (or an error)
  bool AnyFailed;           // a command failed
  bool Quit;                // the session ends after this command
  bool Utf8;                // glyphs as UTF-8; otherwise bytes above 127 as \xHH
  bool ToldOfNoBackup;      // a save met a STRINGS.BAK that could not be written
  std::string LastSearch;   // the text of the last find, for a find without one
  int16_t LastFound;        // the item the last find stopped at
};
LineModeState Line{};

// A text of the board as a line shows it: the text format, every code page 437 glyph as
// UTF-8, or under a locale without UTF-8 as \xHH, so that set takes back what show shows.
std::string Shown(std::string_view cp437) { return EncodeTextFor(cp437, Line.Utf8); }

std::string Quoted(std::string_view cp437) { return '"' + Shown(cp437) + '"'; }

int UnsavedCount() { return static_cast<int>(ChangedItems(&Line.Saved).size()); }

// One item as list writes it: number, name, the prompt with its codes as typed.
std::string ItemLine(int16_t n) { return ItemHead(n, Shown(ItemTable[n].Name.View())) + Quoted(ItemTable[n].Target->View()); }

void Say(std::string_view line) { Out << line << '\n'; }
bool Fail(std::string_view line) {
  Say(line);
  return false;
}

// The next line of the input without its line end; false at the end of the input. A last
// line without a line end still counts.
bool NextLine(std::string& line) {
  for (;;) {
    const size_t nl = Line.Pending.find('\n');
    if (nl != std::string::npos) {
      line = Line.Pending.substr(0, nl);
      Line.Pending.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (Line.InputEnded) {
      if (Line.Pending.empty()) return false;
      line.swap(Line.Pending);
      Line.Pending.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    char buf[4096];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) Line.InputEnded = true;
    else Line.Pending.append(buf, static_cast<size_t>(got));
  }
}

// The item a word names, or 0 after saying why not.
int16_t ItemOf(std::string_view word) {
  const int n = ParseItemNumber(word);
  if (n == 0) Say(word.empty() ? "Which item? (1 to 80)" : "No item " + std::string(word) + "; the items are 1 to 80");
  return static_cast<int16_t>(n);
}

// "N" or "N-M" within 1 to 80.
bool ReadRange(std::string_view text, int& from, int& to) {
  const size_t dash = text.find('-');
  from = ParseItemNumber(text.substr(0, dash));
  to = dash == std::string_view::npos ? from : ParseItemNumber(text.substr(dash + 1));
  return from != 0 && to != 0 && from <= to;
}

const char* TypeName(ItemType t) { return TypeKeywords[static_cast<int>(t)]; }

bool ListCommand(std::string_view args) {
  int from = 1, to = RequiredItems;
  if (!args.empty() && !ReadRange(args, from, to))
    return Fail("No range " + std::string(args) + "; a range is N or N-M within 1 to 80");
  for (int n = from; n <= to; ++n) Say(ItemLine(static_cast<int16_t>(n)));
  return true;
}

bool ShowCommand(std::string_view args) {
  const int16_t n = ItemOf(args);
  if (n == 0) return false;
  const ItemDef& item = ItemTable[n];
  Say("Item " + std::to_string(n) + ": " + Shown(item.Name.View()));
  Say("Help: " + Shown(item.Help.View()));
  std::string type = std::string("Type: ") + TypeName(item.Type);
  if (item.Type == ItemType::Int) type += "; " + IntRangeText(item);
  Say(type);
  Say("Prompt: " + Quoted(item.Target->View()));
  if (DiffersFromDefault(n)) Say("Default: " + Quoted(DefaultSlotText(SlotOfItem(n))));
  return true;
}

// set N TEXT: TEXT as typed (UTF-8), or in the text format's quotes and escapes.
bool SetCommand(std::string_view args) {
  const size_t blank = args.find(' ');
  const int16_t n = ItemOf(args.substr(0, blank));
  if (n == 0) return false;
  const std::string_view given = blank == std::string_view::npos ? std::string_view() : args.substr(blank + 1);
  std::string text, error;
  const TextForm form = !given.empty() && given.front() == '"' ? TextForm::Escaped : TextForm::Plain;
  if (!ReadGivenText(given, form, text, error)) return Fail("Not set: " + error);
  const TypedValue v = CheckWholeValue(n, text);
  if (!v.Ok()) return Fail("Not set: " + v.Said);
  if (v.Store) StoreItemText(n, v.Text);
  Say(ItemLine(n));
  if (!v.SaidNote.empty()) Say(v.SaidNote);
  return true;
}

bool DefaultCommand(std::string_view args) {
  const int16_t n = ItemOf(args);
  if (n == 0) return false;
  StoreItemText(n, DefaultSlotText(SlotOfItem(n)));
  Say(ItemLine(n));
  return true;
}

// As F3: an item number goes to the item; a text is looked for after the last item found;
// no text looks again for the last one.
bool FindCommand(std::string_view args) {
  std::string text(args);
  if (text.empty()) text = Line.LastSearch;
  if (text.empty()) return Fail("Find what?");
  if (IsItemNumberText(text)) {
    const int n = ParseItemNumber(text);
    if (n == 0) return Fail("No item " + text);
    Say(ItemLine(static_cast<int16_t>(n)));
    return true;
  }
  std::string cp437, error;
  if (!DecodePlainText(text, cp437, error)) return Fail("Not found: " + error);
  Line.LastSearch = text;
  const int16_t found = FindItem(cp437, Line.LastFound);
  if (found == 0) {
    Say("Not found: " + text);
    return true;
  }
  Line.LastFound = found;
  Say(ItemLine(found));
  return true;
}

// As F4: what differs from the file as loaded, or with "default" from the built-in defaults.
bool ChangesCommand(std::string_view args) {
  if (!args.empty() && args != "default" && args != "loaded")
    return Fail("changes takes nothing, loaded or default");
  const bool toDefaults = args == "default";
  const std::vector<int16_t> items = toDefaults ? ChangedItems(nullptr) : ItemsChangedSinceLoad();
  const char* against = toDefaults ? " from the built-in defaults" : " from the file as loaded";
  Say(std::to_string(items.size()) + (items.size() == 1 ? " prompt differs" : " prompts differ") + against);
  for (int16_t n : items) Say(ItemLine(n));
  return true;
}

bool UndoCommand(bool redo) {
  const int16_t n = redo ? RedoSlotChange() : UndoSlotChange();
  if (n == 0) {
    Say(redo ? "Nothing to redo" : "Nothing to undo");
    return true;
  }
  Say(std::string(redo ? "Redone: " : "Undone: ") + ItemLine(n));
  return true;
}

// The editor's F10 save: its lock, its changed-on-disk check, its backup. save! saves over a
// file that changed on disk, and without STRINGS.BAK once a save has said that it cannot be
// written (never unannounced).
bool SaveCommand(bool anyway) {
  std::string message;
  const SaveOutcome outcome = SaveStringsRecord(anyway, message, anyway && Line.ToldOfNoBackup);
  if (outcome == SaveOutcome::Saved) {
    Line.Saved = *Strings;
    Say(std::string("Saved ") + StringsFileName);
    return true;
  }
  for (char& c : message)
    if (c == '\n') c = ' ';
  if (outcome == SaveOutcome::Changed)
    return Fail(std::string(StringsFileName) + " changed on disk since it was loaded; save! saves anyway");
  if (outcome == SaveOutcome::NoBackup) {
    Line.ToldOfNoBackup = true;
    return Fail("Not saved: " + Shown(message) + "; save! saves without it");
  }
  return Fail("Not saved: " + Shown(message));
}

bool QuitCommand(bool anyway) {
  const int unsaved = UnsavedCount();
  if (unsaved > 0 && !anyway) {
    Say(std::to_string(unsaved) + (unsaved == 1 ? " unsaved change" : " unsaved changes") +
        "; save saves, quit! leaves without saving");
    return true;
  }
  if (unsaved > 0) {
    Say(std::to_string(unsaved) + (unsaved == 1 ? " unsaved change" : " unsaved changes") + " dropped");
    Line.AnyFailed = true;
  }
  Line.Quit = true;
  return true;
}

bool HelpCommand() {
  static const char* const lines[] = {
      "list [RANGE]      the prompts: number, name, the prompt with its codes (RANGE: 12 or 1-18)",
      "show ITEM         an item's name, help line, type and range, prompt and its default",
      "set ITEM TEXT     stores TEXT (as typed, or \"in quotes\" with the escapes \\\" \\\\ \\xHH)",
      "default ITEM      puts the built-in default back",
      "find [TEXT]       the next item whose name, help line or prompt holds TEXT; an item number",
      "changes [default] what differs from the file as loaded (or from the built-in defaults)",
      "undo, redo        takes back the last change, makes it again",
      "save, save!       saves STRINGS.DAT; save! also over a file that changed on disk",
      "quit, quit!       leaves; quit! also with unsaved changes",
      "help              this list",
  };
  for (const char* l : lines) Say(l);
  return true;
}

// One command line; false when it failed.
bool RunLine(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const size_t blank = line.find(' ');
  const std::string word(line.substr(0, blank));
  std::string_view args = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  // set keeps its text as typed; the other commands' arguments lose their blanks around.
  if (word != "set") {
    while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
    while (!args.empty() && args.back() == ' ') args.remove_suffix(1);
  }
  if (word == "list") return ListCommand(args);
  if (word == "show") return ShowCommand(args);
  if (word == "set") return SetCommand(args);
  if (word == "default") return DefaultCommand(args);
  if (word == "find") return FindCommand(args);
  if (word == "changes") return ChangesCommand(args);
  if (word == "help" || word == "?") return HelpCommand();
  const bool bare = args.empty();
  if (word == "undo" && bare) return UndoCommand(false);
  if (word == "redo" && bare) return UndoCommand(true);
  if ((word == "save" || word == "save!") && bare) return SaveCommand(word == "save!");
  if ((word == "quit" || word == "quit!") && bare) return QuitCommand(word == "quit!");
  if (word == "undo" || word == "redo" || word == "save" || word == "save!" || word == "quit" || word == "quit!")
    return Fail(word + " takes nothing");
  return Fail("Unknown command " + Shown(word) + "; help lists the commands");
}

// The line that ends every answer.
void Status(bool ok) {
  const int unsaved = UnsavedCount();
  Out << '[' << (ok ? "ok" : "failed") << ", " << unsaved << " unsaved]\n";
  Flush(Out);
}

// A refusal at the start: its lines on standard error.
int Refuse(const StringsOutcome& refusal) {
  std::string message = refusal.Message;
  for (char& c : message)
    if (c == '\n') c = ' ';
  Complain(Shown(message));
  return refusal.Exit;
}

}  // namespace

int RunLineMode() {
  Line = LineModeState{};
  Line.Utf8 = NamesUtf8Locale();
  DefsFile defs;
  if (!LoadNames(defs)) return ExitDefinitions;
  FillItemTable(defs);
  AllocStringsRecord();
  BindItemTable(*Strings);
  // One session at a time, as the editor: the lock is held until the process ends.
  if (const StringsOutcome locked = LockStrings(); !locked.Ok()) return Refuse(locked);
  const StringsOutcome opened = OpenSessionStrings(false);
  if (!opened.Ok()) return Refuse(opened);
  RememberLoadedPrompts();
  ResetUndo();
  Line.Saved = *Strings;

  Say(std::string("vlmstr line mode: ") + StringsFileName + (opened.Missing ? " (not there yet: the defaults)" : "") +
      ", 80 items; help lists the commands");
  Status(true);
  std::string line;
  while (!Line.Quit) {
    if (!NextLine(line)) {
      // The end of the input is quit: unsaved changes are dropped then.
      QuitCommand(true);
      Status(true);
      break;
    }
    if (line.find_first_not_of(' ') == std::string::npos) {
      Status(true);
      continue;
    }
    const bool ok = RunLine(line);
    if (!ok) Line.AnyFailed = true;
    Status(ok);
  }
  return Line.AnyFailed ? ExitFound : ExitOk;
}
