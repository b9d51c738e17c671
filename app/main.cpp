// vlmstr: the full-screen editor of STRINGS.DAT, and the commands of its command line.
#include "cli/cli.h"
#include "editor/editor.h"
#include "screen/terminal.h"

int main(int argc, char** argv) {
  // A command ends the process there; without one the editor starts.
  RunCommandLine(argc, argv);
  TermStart();
  RunEditor();
}
