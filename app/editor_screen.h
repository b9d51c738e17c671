// The editor's screen drawn without a terminal, for render --screen (cli/render_screen.h).
#pragma once
#include "cli/render_screen.h"

// The editor started on copies of the board's files in a directory of its own, the page
// turned to with PgDn, and its cells taken where it first waits for a key. The board's own
// files are never touched, and no lock is taken on them.
bool DrawEditorScreen(int page, const ScreenBoard& board, CellGrid& grid, int& exitCode, std::string& error);
