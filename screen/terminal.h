// The terminal layer: the only code that talks to the real terminal.
// Headless (the default) it shows nothing and gives no keys; tests read the cells.
#pragma once
#include <cstddef>
#include "screen/keypress.h"

// Takes the real terminal: refuses with a one-line message and exit code 1 when
// standard input or output is not a terminal. Raw mode, alternate screen, no auto-wrap,
// handlers that give the terminal back on every way out.
void TermStart();
bool TermIsReal();

// Sends the cells that changed since the last present, in one write, cursor last.
void TermPresent();

// Where the terminal cursor goes at the next present (0-based screen column and row).
void TermSetCursor(int column, int row);
void TermCursor(int& column, int& row);  // where it was last put
// A short audible signal at the next present.
void TermBell();

// Waits up to timeoutMs (-1: for ever, 0: not at all) for key presses and stores
// up to max of them in out; answers how many. A call that may wait presents first.
// Headless: always 0.
size_t TermFetchKeys(KeyPress* out, size_t max, int timeoutMs);

// Presents the final screen, restores the tty, leaves the alternate screen and prints
// the final screen's text rows on the primary screen. Safe to call more than once.
void TermFinish();
