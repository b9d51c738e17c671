// The questions asked of terminfo: how many colours the terminal has, and whether it
// clears in the background colour in force.
// Kept apart because the terminfo header defines macros with common names.
#include <curses.h>
#include <term.h>

#include "screen/terminal_internal.h"

int QueryColourCount(int fd, bool& eraseInColour) {
  int err = 0;
  eraseInColour = false;
  if (setupterm(nullptr, fd, &err) != OK) return 8;
  int n = tigetnum(const_cast<char*>("colors"));
  eraseInColour = tigetflag(const_cast<char*>("bce")) > 0;
  TERMINAL* t = cur_term;
  set_curterm(nullptr);
  del_curterm(t);
  return n > 0 ? n : 8;
}
