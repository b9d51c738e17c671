// What the terminal can do, from its terminfo entry: cursor addressing, erases, the
// alternate screen, colours and whether it clears in the colour in force.
// Kept apart because the terminfo header defines macros with common names.
#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

#include "screen/terminal_internal.h"

namespace {

// A string capability without its padding ("$<5>"): delays for serial terminals of old,
// which a pseudo-terminal or an emulator does not need and which would show as text.
std::string StringCap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  std::string out;
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return out;
  for (; *s != '\0'; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end != nullptr) {
        s = end;
        continue;
      }
    }
    out += *s;
  }
  return out;
}

bool CupGives(const std::string& cup, int row, int col, const char* want) {
  const char* got = tiparm(cup.c_str(), row, col);
  return got != nullptr && std::strcmp(got, want) == 0;
}

}  // namespace

bool QueryTerminal(int fd, std::string& why) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    why = "TERM is not set; set it to the terminal's type (for example TERM=xterm-256color).";
    return false;
  }
  int err = 0;
  if (setupterm(name, fd, &err) != OK) {
    why = std::string("TERM=") + name + " is not known here (no terminfo entry); set TERM to the terminal's type.";
    return false;
  }
  TermCaps& c = Term.Caps;
  c.Cup = StringCap("cup");
  c.CupIsAnsi = !c.Cup.empty() && CupGives(c.Cup, 0, 0, "\x1b[1;1H") && CupGives(c.Cup, 11, 22, "\x1b[12;23H");
  c.HasEl = !StringCap("el").empty();
  c.HasEch = !StringCap("ech").empty();
  c.EnterAlt = StringCap("smcup");
  c.LeaveAlt = StringCap("rmcup");
  if (c.EnterAlt.empty() || c.LeaveAlt.empty()) c.EnterAlt.clear(), c.LeaveAlt.clear();
  Term.Clear = StringCap("clear");
  if (Term.Clear.empty()) Term.Clear = "\x1b[H\x1b[2J";
  // 0 for an entry without colours (vt100, vt220).
  const int colours = tigetnum(const_cast<char*>("colors"));
  Term.Colours = colours > 0 ? colours : 0;
  Term.EraseInColour = tigetflag(const_cast<char*>("bce")) > 0;
  if (c.Cup.empty()) {
    why = std::string("TERM=") + name + " cannot place the cursor; a full-screen terminal is needed.";
    return false;
  }
  // The entry stays loaded: a cup that is not the ANSI form is expanded with tiparm.
  return true;
}

void AppendEntryCup(std::string& out, int col, int row) {
  const char* s = tiparm(Term.Caps.Cup.c_str(), row, col);
  if (s != nullptr) out += s;
}
