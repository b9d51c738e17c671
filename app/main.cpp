// vlmstr: the full-screen editor of STRINGS.DAT, its line mode, and the commands of its command line.
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "app/editor_screen.h"
#include "base/ascii.h"
#include "cli/cli.h"
#include "cli/resolve.h"
#include "editor/conflictbox.h"
#include "text/output.h"
#include "editor/editor.h"
#include "line/linemode.h"
#include "screen/console.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "screen/winout.h"

namespace {

std::string NoCursorText(std::string_view term) {
  return "TERM=" + QuoteName(term) + " cannot place the cursor: the line mode in place of the full screen";
}

// Memory kept back from the start for the way out when memory has run out: the last
// screen and the terminal's modes are sent through buffers that may have to grow.
constexpr size_t ReserveBytes = 64 * 1024;
char* Reserve = new char[ReserveBytes];

// Running out of memory anywhere ends the run with the documented code and one line the
// user sees: on the screen while the editor holds the terminal, else on standard error.
[[noreturn]] void OutOfMemory() {
  delete[] Reserve;
  Reserve = nullptr;
  if (TermIsReal()) {
    Con << "Not enough memory" << LineEnd;
  } else {
    Flush(Err);  // the command's earlier complaints first; its unwritten results are dropped
    constexpr std::string_view line = "vlmstr: not enough memory; stopped\n";
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  Halt(HeapOverflowExit);
}

// The line mode's session, then the end of the process with its code; why, when given,
// is the one line that says first why it runs in place of the full screen.
[[noreturn]] void LineModeToTheEnd(std::string_view why) {
  if (!why.empty()) Complain(why);
  Flush(Err);
  const int code = RunLineMode();
  Flush(Out);
  Flush(Err);
  Halt(code);
}

// Why a terminal gets the line mode without being asked: ACCESSIBLE set to anything but
// 0 or false (empty counts as unset), or TERM=dumb; empty when the full screen is tried.
// Only at a terminal: anything else still gets the full screen's refusal.
std::string LineModeInstead() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return {};
  const char* accessible = std::getenv("ACCESSIBLE");
  if (accessible != nullptr && *accessible != '\0' && std::string_view(accessible) != "0" &&
      !SameIgnoringCase(accessible, "false"))
    return "ACCESSIBLE is set: the line mode (ACCESSIBLE=0 gives the full screen)";
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb") return NoCursorText(term);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // A command ends the process there; without one the editor starts, or the line mode
    // where the terminal or its user asks for it.
    ResolveOnScreen = ConflictScreen;
    EditorScreen = DrawEditorScreen;
    RunCommandLine(argc, argv);
    if (LineModeAsked()) LineModeToTheEnd({});
    if (const std::string why = LineModeInstead(); !why.empty()) LineModeToTheEnd(why);
    if (!TermStartFullScreen()) LineModeToTheEnd(NoCursorText(std::getenv("TERM")));
    RunEditor();
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
}
