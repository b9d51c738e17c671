// The editor's screen for render --screen. The commands know nothing of the editor: the
// program, which holds both, supplies the drawing here before it reads its arguments.
#pragma once
#include <string>

#include "cli/render_png.h"  // CellGrid

// The files the editor is to start on, as bytes.
struct ScreenBoard {
  std::string Definitions;  // VLM-STR.DAT
  bool HasStrings;          // there is a STRINGS.DAT (else the editor starts on the defaults)
  std::string Strings;      // its bytes
};

// Draws the editor's page (1 to its number of pages) as the sysop first sees it there:
// the 80x25 cells into grid. False with the exit code and the cause when the editor
// stopped before or the files could not be set up.
using EditorScreenDrawer = bool (*)(int page, const ScreenBoard& board, CellGrid& grid, int& exitCode,
                                    std::string& error);
// nullptr where the editor is not linked in: --screen is then refused.
extern EditorScreenDrawer EditorScreen;
