// The terminal layer: the only code that talks to the real terminal.
// Headless (the default) it shows nothing and gives no keys; tests read the cells.
#pragma once
#include <cstddef>
#include "base/keypress.h"

// Takes the real terminal: refuses with a one-line message and ExitNoTerminal, before
// anything is drawn, when standard input or output is not a terminal (or cannot be
// read) and when $TERM has no terminfo entry or no cursor addressing. Raw mode, the
// alternate screen where the entry has one, no auto-wrap, bracketed paste, handlers that
// give the terminal back on every signal that would end the process, and before a stop
// (SIGTSTP, SIGTTIN, SIGTTOU), taking it again on SIGCONT in the foreground. The entry's
// enter and leave strings are sent whole, whatever their length.
void TermStart();
// TermStart for a program that has the line mode to fall back on: a terminal whose entry
// cannot place the cursor is not refused but left as it was found, and the answer is false.
bool TermStartFullScreen();
bool TermIsReal();

// Whether the locale the environment asks for (LC_ALL, then LC_CTYPE, then LANG) names
// UTF-8: the terminal then gets the glyphs as UTF-8, otherwise their ASCII stand-ins.
bool NamesUtf8Locale();

// Sends the cells that changed since the last present, in one write, cursor last.
void TermPresent();

// Runs fn once, right after the next present on the real terminal has sent its frame:
// work that the first frame need not wait for. Headless, or when the run ends first, it
// is not run.
void TermAfterNextFrame(void (*fn)());

// Where the terminal cursor goes at the next present (0-based screen column and row).
void TermSetCursor(int column, int row);
void TermCursor(int& column, int& row);  // where it was last put

// Waits up to timeoutMs (-1: for ever, 0: not at all) for key presses and stores
// up to max of them in out; answers how many. A call that may wait presents first.
// Below 80x24 keys are dropped, and Ctrl+C ends the run (Halt, ExitInterrupted); a
// terminal that has gone ends it too (ExitNoTerminal). Headless: always 0.
size_t TermFetchKeys(KeyPress* out, size_t max, int timeoutMs);

// Gives the terminal back as it was found (modes, handlers). With an alternate screen it
// is left unpainted and the final screen's text rows are printed on the primary screen;
// without one the final screen is painted and the cursor put below it. Safe to call more
// than once.
void TermFinish();
