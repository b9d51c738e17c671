// resolve: a STRINGS.DAT that git left conflicted, resolved item by item from git's index
// stages (base, ours, theirs), in a dialogue on standard input and output; git's mergetool.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/importsave.h"
#include "cli/resolve.h"
#include "data/git_tree.h"
#include "data/itemtable.h"
#include "data/merge.h"
#include "data/typedvalue.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "text/giventext.h"
#include "text/output.h"
#include "text/prompttext.h"

extern char** environ;

namespace {

constexpr CommandOption Options[] = {
    {"no-backup", no_argument, 'B', "save even when STRINGS.BAK cannot be written"},
    {"screen", no_argument, 's', "a full-screen list, a key taking a side, not a dialogue"},
};

// Runs git with args, its standard output collected (its errors go to ours); the exit
// status, or -1 when git cannot be started.
int RunGit(const std::vector<std::string>& args, std::string& out) {
  out.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> words = {"git"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Flush(Err);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return -1;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What git goes on with once the file is added, by what stopped in conflict: a rebase, am,
// a cherry-pick or revert, a merge; with none of them, git stash or git checkout -m, which
// leave nothing to commit.
std::string NextAfterAdd() {
  static const char* const states[][2] = {
      {"rebase-merge", ", then git rebase --continue"},   {"rebase-apply/applying", ", then git am --continue"},
      {"rebase-apply", ", then git rebase --continue"},
      {"CHERRY_PICK_HEAD", ", then git cherry-pick --continue"}, {"REVERT_HEAD", ", then git revert --continue"},
      {"MERGE_HEAD", ", then git commit"},
  };
  std::vector<std::string> args = {"rev-parse"};
  for (const auto& state : states) args.insert(args.end(), {"--git-path", state[0]});
  std::string paths;
  if (RunGit(args, paths) != 0) return ", then git commit (or --continue)";
  size_t start = 0;
  for (const auto& state : states) {
    const size_t end = paths.find('\n', start);
    if (end == std::string::npos) break;
    struct stat info {};
    if (::stat(paths.substr(start, end - start).c_str(), &info) == 0) return state[1];
    start = end + 1;
  }
  return "; that ends it (after git stash or git checkout -m there is nothing to commit)";
}

// The next step where the sides cannot be merged: git's own commands take one whole.
std::string TakeOneWhole(const std::string& path) {
  const std::string word = ShellWord(path);
  return "take one whole with git checkout --ours " + word + " (or --theirs), then git add " + word;
}

// The stages of one conflicted path in git's index.
struct Stages {
  bool Has[4] = {};           // stage 1 base, 2 ours, 3 theirs
  StringsRecord Records[4];   // their records
};

// Reads the stages of path; false with the exit code after saying why.
bool ReadStages(const std::string& path, Stages& stages, int& exitCode) {
  std::string listing;
  // The path as it is: no pattern or magic of git's pathspecs in it.
  const int rc = RunGit({"--literal-pathspecs", "ls-files", "-u", "-z", "--", path}, listing);
  if (rc != 0) {
    Complain("resolve: " + std::string(rc < 0 ? "git cannot be run" : "git ls-files failed") +
             "; resolve works in a git work tree");
    exitCode = ExitFileError;
    return false;
  }
  // "MODE SHA STAGE\tPATH\0" for each stage.
  std::string ids[4], named;
  size_t start = 0;
  while (start < listing.size()) {
    const size_t end = listing.find('\0', start);
    const std::string entry = listing.substr(start, end - start);
    start = end == std::string::npos ? listing.size() : end + 1;
    const size_t tab = entry.find('\t'), blank1 = entry.find(' '), blank2 = entry.find(' ', blank1 + 1);
    if (tab == std::string::npos || blank2 == std::string::npos || blank2 + 2 != tab) continue;
    // A directory names the files below it: one file at a time.
    if (!named.empty() && entry.substr(tab + 1) != named) {
      Complain("resolve: " + QuoteName(path) + " holds more than one conflicted file; name one of them");
      exitCode = ExitUsage;
      return false;
    }
    named = entry.substr(tab + 1);
    const int stage = entry[tab - 1] - '0';
    if (stage >= 1 && stage <= 3) ids[stage] = entry.substr(blank1 + 1, blank2 - blank1 - 1);
  }
  if (ids[2].empty() && ids[3].empty() && ids[1].empty()) {
    exitCode = ExitOk;
    return false;
  }
  for (int s = 1; s <= 3; ++s) {
    if (ids[s].empty()) continue;
    std::string bytes;
    if (RunGit({"cat-file", "blob", ids[s]}, bytes) != 0) {
      Complain("resolve: git cannot read stage " + std::to_string(s) + " of " + QuoteName(path));
      exitCode = ExitFileError;
      return false;
    }
    // What a merge left for its conflicts after the record, committed as it was, is no part of it.
    std::vector<SlotConflict> ignored;
    if (bytes.size() < sizeof(StringsRecord) ||
        (bytes.size() > sizeof(StringsRecord) &&
         !ReadConflictTrailer(std::string_view(bytes).substr(sizeof(StringsRecord)), ignored))) {
      static const char* const side[] = {"", "base", "our side", "their side"};
      Complain("resolve: " + QuoteName(path) + ": " + side[s] + "'s file has " + std::to_string(bytes.size()) +
               " bytes, not the " + std::to_string(sizeof(StringsRecord)) + " of a STRINGS.DAT; " +
               TakeOneWhole(path));
      exitCode = ExitVersion;
      return false;
    }
    std::memcpy(&stages.Records[s], bytes.data(), sizeof(StringsRecord));
    stages.Has[s] = true;
  }
  return true;
}

// The dialogue's input: whole lines read with read(2), as the line mode reads them.
struct DialogueInput {
  std::string Pending;  // bytes read and not yet taken as a line
  bool Ended = false;   // the end of the input
};

bool NextLine(DialogueInput& in, std::string& line) {
  Flush(Out);
  for (;;) {
    const size_t nl = in.Pending.find('\n');
    if (nl != std::string::npos || (in.Ended && !in.Pending.empty())) {
      line = in.Pending.substr(0, nl);
      in.Pending.erase(0, nl == std::string::npos ? in.Pending.size() : nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (in.Ended) return false;
    char buf[4096];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) in.Ended = true;
    else in.Pending.append(buf, static_cast<size_t>(got));
  }
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// What one conflict came to.
enum class Taken { None, Ours, Theirs, Base, New };

constexpr const char* Question = "Take o (ours), t (theirs), b (base), n TEXT (a new prompt) or q (quit)?";

// Asks for one conflict until it is answered; false at q or the end of the input.
bool AskOne(DialogueInput& in, const Stages& st, bool defsUsable, int item, PromptSlot& result, Taken& taken) {
  const int slot = SlotOfItem(item);
  for (;;) {
    Out << Question << '\n';
    std::string line;
    if (!NextLine(in, line)) return false;
    // The answer's word, then for a new prompt the text after the one blank that follows it.
    std::string_view rest = line;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t blank = rest.find(' ');
    const std::string word = Trimmed(rest.substr(0, blank));
    const std::string_view given = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    if (word == "q" || word == "quit") return false;
    if (word == "o" || word == "ours") {
      result = st.Records[2].Prompts[slot], taken = Taken::Ours;
      return true;
    }
    if (word == "t" || word == "theirs") {
      result = st.Records[3].Prompts[slot], taken = Taken::Theirs;
      return true;
    }
    if (word == "b" || word == "base") {
      if (!st.Has[1]) {
        Out << "No base: both sides added the file\n";
        continue;
      }
      result = st.Records[1].Prompts[slot], taken = Taken::Base;
      return true;
    }
    if (word == "n" || word == "new") {
      std::string text, error;
      const TextForm form = !given.empty() && given.front() == '"' ? TextForm::Escaped : TextForm::Plain;
      if (!ReadGivenText(given, form, text, error)) {
        Out << "Not taken: " << error << '\n';
        continue;
      }
      if (defsUsable) {
        // Checked by the item's type as the editor checks an edit.
        const TypedValue v = CheckWholeValue(static_cast<int16_t>(item), text);
        if (!v.Ok()) {
          Out << "Not taken: " << EncodeText(v.Message) << '\n';
          continue;
        }
        if (v.Store) text = v.Text;
      } else if (text.size() > 80) {
        Out << "Not taken: " << static_cast<long long>(text.size()) << " characters; a prompt has 80 at most\n";
        continue;
      }
      result = st.Records[2].Prompts[slot];  // the bytes behind the text stay ours, as an edit keeps them
      result.Assign(text);
      taken = Taken::New;
      return true;
    }
    if (!word.empty()) Out << "No answer " << EncodeText(word) << "\n";
  }
}

// A file named STRINGS.DAT is a board's: taken as import takes it, under the editor's
// lock, before anything is asked, so that an editor at work on the board stops resolve
// before the answers are given. The board's directory is the current one from then on.
// True with board cleared for a file of another name.
bool TakeBoard(const std::string& path, bool& board, int& exitCode) {
  const size_t slash = path.rfind('/');
  board = (slash == std::string::npos ? path : path.substr(slash + 1)) == StringsFileName;
  if (!board) return true;
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (::chdir(dir.c_str()) != 0) {
    Complain(dir, std::strerror(errno));
    exitCode = ExitFileError;
    return false;
  }
  StringsRecord current;
  bool fresh = false;
  std::string message;
  if (ReadImportTarget(false, current, fresh, message, exitCode)) return true;
  Complain(message);
  return false;
}

// Writes the record: the board's as F10 saves it (its backup), another file's bytes whole.
bool WriteResult(const std::string& path, bool board, const StringsRecord& record, bool noBackup, int& exitCode) {
  std::string message;
  if (board) {
    if (SaveBoardStrings(record, noBackup, message, exitCode)) return true;
    Complain(message);
    return false;
  }
  TextOut file{-1, std::string(reinterpret_cast<const char*>(&record), sizeof record), false, 0};
  file.Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = file.Fd >= 0 && Flush(file);
  const int saved = file.Fd < 0 ? errno : file.Errno;
  if (file.Fd >= 0 && ::close(file.Fd) != 0 && ok) ok = false;
  if (!ok) {
    Complain(path, std::strerror(saved ? saved : errno));
    exitCode = ExitFileError;
  }
  return ok;
}

}  // namespace

bool (*ResolveOnScreen)(std::string_view path, std::vector<ItemConflict>& conflicts) = nullptr;

constinit const CommandSpec ResolveSpec = {"resolve", "[PATH]", ArgKind::File,
                                           "a conflicted STRINGS.DAT, item by item (git's mergetool)",
                                           Options, ResolveCommand};

int ResolveCommand(int argc, char** argv) {
  bool noBackup = false, screen = false;
  std::vector<std::string> args;
  int rc = ParseCommandOptions(argc, argv, ResolveSpec.Options, args, [&](int id, const char*) {
    (id == 's' ? screen : noBackup) = true;
    return std::string();
  });
  if (rc >= 0) return rc;
  if (args.size() > 1) return UsageError("resolve: one file at most (its path in the work tree)");
  const std::string given = args.empty() ? StringsFileName : args[0];
  if (given.empty()) return UsageError("resolve: the path is empty");

  Stages st;
  int exitCode = ExitOk;
  std::string path = given;
  bool found = ReadStages(path, st, exitCode);
  // git's merge names the file from the top of the work tree: from a folder below it, the
  // same path from the top.
  std::string cdup;
  if (!found && exitCode == ExitOk && path.front() != '/' && RunGit({"rev-parse", "--show-cdup"}, cdup) == 0) {
    while (!cdup.empty() && (cdup.back() == '\n' || cdup.back() == '\r')) cdup.pop_back();
    if (!cdup.empty()) {
      found = ReadStages(cdup + given, st, exitCode);
      if (found) path = cdup + given;
    }
  }
  const std::string shown = QuoteName(path);
  if (!found) {
    if (exitCode != ExitOk) return exitCode;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      Complain("resolve: " + shown + ": no such file here; name the conflicted file as git status shows it");
      return ExitFileError;
    }
    Out << shown << " has no conflict in git's index; nothing to resolve\n";
    return ExitOk;
  }
  if (!st.Has[2] || !st.Has[3]) {
    Complain("resolve: " + shown + " was deleted on " + (st.Has[2] ? "their" : "our") + " side; keep it with git add " +
             ShellWord(path) + ", or delete it with git rm " + ShellWord(path));
    return ExitFound;
  }
  MergeResult merged;
  if (!MergeStrings(st.Has[1] ? &st.Records[1] : nullptr, st.Records[2], st.Records[3], merged)) {
    Complain("resolve: the sides of " + shown + " are not all of one version; " + TakeOneWhole(path));
    return ExitVersion;
  }

  // The names and types from the VLM-STR.DAT beside the file; without it, the items go by number.
  const size_t slash = path.rfind('/');
  const std::string defsPath =
      slash == std::string::npos ? DefinitionsFileName : path.substr(0, slash + 1) + DefinitionsFileName;
  DefsFile defs = ReadDefinitions(defsPath);
  const bool defsUsable = DefinitionsUsable(defs);
  if (!defsUsable) defs.Items.clear();
  StringsRecord checked = merged.Record;  // what a new text is checked against
  if (defsUsable) {
    FillItemTable(defs);
    BindItemTable(checked);
  }

  int itemOfSlot[PromptCount] = {};
  for (int item = 1; item <= RequiredItems; ++item) itemOfSlot[SlotOfItem(item)] = item;
  // The file as it is now, when it is a whole record of the sides' version (the merge's
  // conflicts after it, or not): what changed in it since the merge, by an edit or set,
  // stays; only the conflicting prompts are asked for.
  std::vector<int> kept;
  {
    StringsRecord now;
    const StringsOutcome read = ReadNamedStrings(path, now);
    if (read.Ok() && !read.Missing && std::memcmp(now.Version, merged.Record.Version, sizeof now.Version) == 0 &&
        (read.Size == static_cast<off_t>(sizeof(StringsRecord)) || !FileConflicts(path).empty()))
      for (int k = 0; k < PromptCount; ++k)
        if (merged.Slots[k] != SlotMerge::Conflict && now.Prompts[k].View() != merged.Record.Prompts[k].View()) {
          merged.Record.Prompts[k] = now.Prompts[k];
          kept.push_back(itemOfSlot[k]);
        }
    std::sort(kept.begin(), kept.end());
  }

  bool board = false;
  if (!TakeBoard(path, board, exitCode)) return exitCode;

  std::vector<int> items;
  for (int slot : merged.ConflictSlots) items.push_back(itemOfSlot[slot]);
  std::sort(items.begin(), items.end());
  size_t n = items.size();
  Out << shown << ": " << static_cast<long long>(n) << (n == 1 ? " conflicting prompt" : " conflicting prompts")
      << (n ? "; the other prompts are merged" : "; every prompt merges") << '\n';
  for (int item : kept)
    Out << "Kept as it is now (changed since the merge): "
        << PromptLine(item, NameOf(defs, item), merged.Record.Prompts[SlotOfItem(item)].View()) << '\n';

  if (screen && n > 0) {
    if (!ResolveOnScreen) return UsageError("resolve: --screen needs the editor");
    std::vector<ItemConflict> list;
    for (int item : items) {
      const int slot = SlotOfItem(item);
      list.push_back({item, NameOf(defs, item), st.Has[1], st.Records[1].Prompts[slot], st.Records[2].Prompts[slot],
                      st.Records[3].Prompts[slot], TakenSide::None});
    }
    TermStart();
    const bool taken = ResolveOnScreen(shown, list);
    TermFinish();
    if (!taken) {
      Out << "Nothing written; " << shown << " is still in conflict\n";
      return ExitFound;
    }
    for (const ItemConflict& c : list) {
      PromptSlot& to = merged.Record.Prompts[SlotOfItem(c.Item)];
      to = c.Taken == TakenSide::Theirs ? c.Theirs : c.Taken == TakenSide::Base ? c.Base : c.Ours;
      static const char* const words[] = {"", "ours", "theirs", "the base"};
      Out << "Took " << words[static_cast<int>(c.Taken)] << ": " << PromptLine(c.Item, c.Name, to.View()) << '\n';
    }
    n = 0;  // nothing left to ask
  }

  DialogueInput in;
  static const char* const takenWords[] = {"", "ours", "theirs", "the base", "a new prompt"};
  for (size_t i = 0; i < n; ++i) {
    const int item = items[i], slot = SlotOfItem(item);

    const std::string name = NameOf(defs, item);
    Out << '\n' << "Conflict " << static_cast<long long>(i + 1) << " of " << static_cast<long long>(n) << '\n';
    if (st.Has[1]) Out << "base:   " << PromptLine(item, name, st.Records[1].Prompts[slot].View()) << '\n';
    else Out << "base:   " << ItemHead(item, EncodeText(name)) << "(none: both sides added the file)\n";
    Out << "ours:   " << PromptLine(item, name, st.Records[2].Prompts[slot].View()) << '\n';
    Out << "theirs: " << PromptLine(item, name, st.Records[3].Prompts[slot].View()) << '\n';
    Taken taken = Taken::None;
    if (!AskOne(in, st, defsUsable, item, merged.Record.Prompts[slot], taken)) {
      Out << "Nothing written; " << shown << " is still in conflict\n";
      return ExitFound;
    }
    Out << "Took " << takenWords[static_cast<int>(taken)] << ": "
        << PromptLine(item, name, merged.Record.Prompts[slot].View()) << '\n';
  }
  if (!WriteResult(path, board, merged.Record, noBackup, exitCode)) return exitCode;
  Out << "Resolved " << shown << ". Next: git add " << ShellWord(path) << NextAfterAdd() << '\n';
  return ExitOk;
}
