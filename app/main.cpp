// vlmstr: the full-screen editor of STRINGS.DAT, its line mode, and the commands of its command line.
#include <unistd.h>

#include <new>
#include <string_view>

#include "app/editor_screen.h"
#include "cli/cli.h"
#include "text/output.h"
#include "editor/editor.h"
#include "line/linemode.h"
#include "screen/console.h"
#include "screen/halt.h"
#include "screen/terminal.h"
#include "screen/winout.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  try {
    // A command ends the process there; without one the editor starts.
    EditorScreen = DrawEditorScreen;
    RunCommandLine(argc, argv);
    if (LineModeAsked()) {
      const int code = RunLineMode();
      Flush(Out);
      Flush(Err);
      Halt(code);
    }
    TermStart();
    RunEditor();
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
}
