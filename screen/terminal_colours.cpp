// The one question asked of terminfo: how many colours the terminal has.
// Kept apart because the terminfo header defines macros with common names.
#include <curses.h>
#include <term.h>

#include "screen/terminal_internal.h"

int QueryColourCount(int fd) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return 8;
  int n = tigetnum(const_cast<char*>("colors"));
  TERMINAL* t = cur_term;
  set_curterm(nullptr);
  del_curterm(t);
  return n > 0 ? n : 8;
}
