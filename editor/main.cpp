// vlmstr: the full-screen editor of STRINGS.DAT. Command-line arguments are ignored.
#include "editor/editor.h"
#include "screen/terminal.h"

int main() {
  TermStart();
  RunEditor();
}
