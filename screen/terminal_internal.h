// Inside the terminal layer: the state record shared by its files, and the hooks that
// let tests and the bench take a frame into memory instead of the terminal.
#pragma once
#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/ansi.h"  // AppendNumber, and the colours of the frames
#include "screen/engine.h"
#include "screen/keydecode.h"
#include "base/keypress.h"

// What the terminal's terminfo entry says it can do; filled once when the terminal is taken.
struct TermCaps {
  bool CupIsAnsi;           // cup is CSI row;col H, so moves may be built by hand
  std::string Cup;          // the entry's cup as it has it (empty: none, and the terminal is
                            // refused), expanded for each move when it is not the ANSI form
  bool HasEl;               // erase to end of line (el)
  bool HasEch;              // erase characters (ech)
  std::string EnterAlt;     // enter the alternate screen (smcup); empty: the terminal has none,
                            // and the screen is painted on the primary one
  std::string LeaveAlt;     // leave it (rmcup)
  bool Known;               // TERM names an entry of the terminfo database
};

// What the renderer knows of the terminal between frames; RenderFrame reads and updates it.
struct RenderState {
  uint8_t Shown[ScreenCells * 2];  // the cells the terminal shows, by screen row (when ShownValid)
  bool ShownValid;                 // false: the next frame repaints everything
  int ShownTop;                    // the ViewTop those cells were drawn with
  int Pen;                         // pen in force, background*16 + foreground as shown here; -1 unknown
  int AtCol, AtRow;                // the terminal's cursor, in terminal rows; -1 unknown
};

struct TermState {
  int InFd, OutFd;                     // the terminal's input and output
  termios Saved;                       // tty modes as found, put back on every way out
  termios Raw;                         // the modes the layer runs in
  int Colours;                         // colours the terminal has (8, 16, 256 ...); below 8: none
  bool EraseInColour;                  // clearing fills with the background in force (bce)
  bool Utf8;                           // glyphs as UTF-8; otherwise the ASCII stand-ins
  int Cols, Rows;                      // the terminal's size
  TermCaps Caps;                       // what the terminal can do
  int ViewTop;                         // the screen row shown on the terminal's first row (0 or 1)
  int ViewRows;                        // screen rows shown: 25, or 24 on a terminal of 24 rows
  bool NoticeShown;                    // the too-small notice is on the terminal now
  RenderState Render;                  // what the terminal shows now, its pen and its cursor
  int WakeRead, WakeWrite;             // self-pipe the signal handlers wake the key wait with
  KeyDecoder Decoder;                  // key bytes not yet complete
  std::vector<KeyPress> Ready;         // decoded presses not yet fetched
  std::string Frame;                   // the frame being built (kept to reuse its storage)

  // Taking and giving back the terminal (terminal.cpp, terminal_caps.cpp).
  std::string Clear;                   // the entry's clear: blank screen, cursor home
  std::string EnterBytes;              // sent to take the terminal (and again after a stop), whole
  std::string LeaveBytes;              // sent to give it back, also from the signal handlers; both
                                       // built before the handlers go in and not changed after
  struct sigaction Previous[NSIG];     // the handlers found at start, put back at the end
  bool Caught[NSIG];                   // the layer has its own handler on this signal now
  bool Unseen;                         // ended while the screen could not be seen: no final text
};

extern TermState Term;

// Appends to out the bytes that make the terminal show ScreenBuffer's rows on view, the
// bell and the cursor of Cues, given what r says it shows now; afterwards r records the
// new state and the bell is taken. The terminal's kind and capabilities come from Term.
void RenderFrame(RenderState& r, std::string& out);

// Reads the terminfo entry of $TERM into Term (Caps, Colours, EraseInColour, Clear).
// False, with why set to one line for the user, when there is none or it cannot place
// the cursor: such a terminal cannot show the screen.
bool QueryTerminal(std::string& why);
// Appends the move of the terminal's cursor to 0-based (col, row): the ANSI form, the
// 1s it would send left out, when the entry's cup is that form; the entry's cup otherwise.
void AppendCursorTo(std::string& out, int col, int row);
// Appends the entry's own cup to 0-based (col, row), expanded, without its padding.
void AppendEntryCup(std::string& out, int col, int row);

// For tests and the bench: how frames are rendered, and a full repaint next time.
void TermSetRendering(int colours, bool utf8, bool eraseInColour = true);
void TermInvalidate();
// Renders the next frame into out (appended) as TermPresent would write it.
void TermPresentTo(std::string& out);
