// The line mode's session: the board loaded and locked as the editor loads it, then one
// command a line read with plain read(2) calls (a terminal stays in its own canonical
// mode, so its erase and kill keys work), every answer plain text ending with a status
// line a listener can wait for.
#include "line/linemode.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "data/changes.h"
#include "data/itemtable.h"
#include "data/merge.h"
#include "data/session.h"
#include "line/linecommands.h"
#include "line/linesession.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "text/boardtext.h"
#include "text/output.h"
#include "text/prompttext.h"

LineModeState LineSession{};

std::string Shown(std::string_view cp437) { return EncodeTextFor(cp437, LineSession.Utf8); }

std::string Quoted(std::string_view cp437) { return '"' + Shown(cp437) + '"'; }

int UnsavedCount() { return static_cast<int>(ChangedItems(&LineSession.Saved).size()); }

std::string ItemLine(int16_t n) { return ItemHead(n, Shown(ItemTable[n].Name.View())) + Quoted(ItemTable[n].Target->View()); }

void Say(std::string_view line) { Out << line << '\n'; }

bool Fail(std::string_view line) {
  Say(line);
  return false;
}

int OpenLineSession(bool& missing) {
  LineSession = LineModeState{};
  LineSession.Utf8 = NamesUtf8Locale();
  DefsFile defs;
  if (!LoadNames(defs)) return ExitDefinitions;
  FillItemTable(defs);
  AllocStringsRecord();
  BindItemTable(*Strings);
  // One session at a time, as the editor: the lock is held until the process ends.
  const BoardSession session = OpenBoardSession(false);
  if (!session.Read.Ok()) {
    std::string message = session.Read.Message;
    for (char& c : message)
      if (c == '\n') c = ' ';
    Complain(Shown(message));
    return session.Read.Exit;
  }
  LineSession.Saved = *Strings;
  missing = session.Read.Missing;
  LineSession.Conflicts = FileConflicts(StringsFileName);
  LineSession.Taken.assign(LineSession.Conflicts.size(), false);
  return ExitOk;
}

namespace {

// The longest command line read: a longer one is passed over, its bytes never kept.
constexpr size_t LineCap = 64 * 1024;

// The next line of the input without its line end; false at the end of the input. A last
// line without a line end still counts. A line longer than LineCap comes back empty,
// with TooLong set.
bool NextLine(std::string& line) {
  LineSession.TooLong = false;
  for (;;) {
    const size_t nl = LineSession.Pending.find('\n');
    if (LineSession.Dropping && (nl != std::string::npos || LineSession.InputEnded)) {
      LineSession.Pending.erase(0, nl == std::string::npos ? std::string::npos : nl + 1);
      LineSession.Dropping = false;
      LineSession.TooLong = true;
      line.clear();
      return true;
    }
    if (nl == std::string::npos ? LineSession.Pending.size() > LineCap : nl > LineCap) {
      // Passed over up to its line end (the bytes up to there, when it is read already).
      LineSession.Dropping = true;
      if (nl == std::string::npos) LineSession.Pending.clear();
      continue;
    }
    if (nl != std::string::npos) {
      line = LineSession.Pending.substr(0, nl);
      LineSession.Pending.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (LineSession.InputEnded) {
      if (LineSession.Pending.empty()) return false;
      line.swap(LineSession.Pending);
      LineSession.Pending.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    char buf[4096];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) LineSession.InputEnded = true;
    else LineSession.Pending.append(buf, static_cast<size_t>(got));
  }
}

// The line that ends every answer.
void Status(bool ok) {
  const int unsaved = UnsavedCount();
  Out << '[' << (ok ? "ok" : "failed") << ", " << unsaved << " unsaved]\n";
  Flush(Out);
}

}  // namespace

int RunLineMode() {
  bool missing = false;
  if (const int refused = OpenLineSession(missing); refused != ExitOk) return refused;
  Say(std::string("vlmstr line mode: ") + StringsFileName + (missing ? " (not there yet: the defaults)" : "") + ", " +
      std::to_string(ItemCount) + " items; help lists the commands");
  if (!LineSession.Conflicts.empty())
    Say("Merge conflicts in " + ConflictItemWords(LineSession.Conflicts) +
        " not resolved: ours shown; conflicts lists them, resolve ITEM SIDE takes a side");
  Status(true);
  std::string line;
  while (!LineSession.Quit) {
    if (!NextLine(line)) {
      // The end of the input is quit: unsaved changes are dropped then.
      LineQuit(true);
      Status(true);
      break;
    }
    if (LineSession.TooLong) {
      Say("Line too long (over 64 KiB): not read");
      LineSession.AnyFailed = true;
      Status(false);
      continue;
    }
    if (line.find_first_not_of(' ') == std::string::npos) {
      Status(true);
      continue;
    }
    const bool ok = RunLineCommand(line);
    if (!ok) LineSession.AnyFailed = true;
    Status(ok);
  }
  return LineSession.AnyFailed ? ExitFound : ExitOk;
}
