// What the terminal can do, from its terminfo entry: cursor addressing, erases, the
// alternate screen, colours and whether it clears in the colour in force. The entry is
// read once and let go again: only copies of its strings stay.
extern "C" {
#include <unibilium.h>
}

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "screen/terminal_internal.h"

namespace {

// The largest compiled entry terminfo's compiler writes (with extended capabilities).
constexpr size_t MaxEntryBytes = 32768;

// The entry compiled in the file at path; null when it cannot be read or is no entry.
// Read here rather than by the library's reader, which takes only the first 4096 bytes.
unibi_term* ReadEntry(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // One more byte than an entry may have: a file that fills it is no entry.
  const std::unique_ptr<char[]> data(new char[MaxEntryBytes + 1]);
  size_t size = 0;
  bool whole = false;  // the end of the file was reached
  while (size <= MaxEntryBytes) {
    const ssize_t n = read(fd, data.get() + size, MaxEntryBytes + 1 - size);
    if (n > 0) {
      size += size_t(n);
    } else if (n == 0 || errno != EINTR) {
      whole = n == 0;
      break;
    }
  }
  close(fd);
  return whole ? unibi_from_mem(data.get(), size) : nullptr;
}

// The entry of name in the terminfo directory dir, under its first character ("x/xterm"),
// as terminfo's compiler lays them out on this system.
unibi_term* FromDirectory(std::string path, const char* name) {
  path += '/';
  path += name[0];
  path += '/';
  path += name;
  return ReadEntry(path);
}

// The first entry of name in a colon-separated list of directories; an empty member of
// the list stands for the system's directories (when system is set).
unibi_term* FromList(std::string_view list, const char* name, bool system) {
  for (;;) {
    const size_t colon = list.find(':');
    const std::string_view dir = list.substr(0, colon);
    unibi_term* t = !dir.empty() ? FromDirectory(std::string(dir), name)
                    : system     ? FromList(unibi_terminfo_dirs, name, false)
                                 : nullptr;
    if (t != nullptr || colon == std::string_view::npos) return t;
    list.remove_prefix(colon + 1);
  }
}

// The entry of name from where terminfo entries live: $TERMINFO, ~/.terminfo, then each
// directory of $TERMINFO_DIRS, or the system's directories when it is not set. A place
// that cannot be read (a home directory this user may not enter) is passed over: the
// library's own search would stop there. A name with a '/' could lead out of the
// directories and finds nothing.
unibi_term* FindEntry(const char* name) {
  if (std::strchr(name, '/') != nullptr) return nullptr;
  const char* dir = std::getenv("TERMINFO");
  if (dir != nullptr && *dir != '\0')
    if (unibi_term* t = FromDirectory(dir, name)) return t;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0')
    if (unibi_term* t = FromDirectory(std::string(home) + "/.terminfo", name)) return t;
  const char* dirs = std::getenv("TERMINFO_DIRS");
  return FromList(dirs != nullptr ? dirs : unibi_terminfo_dirs, name, true);
}

// Appends fmt expanded with row and col as its first two parameters. Padding ("$<5>"),
// delays for serial terminals of old that a pseudo-terminal or an emulator does not need
// and that would show as text, is left out.
void AppendExpanded(std::string& out, const char* fmt, int row = 0, int col = 0) {
  unibi_var_t params[9] = {};
  params[0] = unibi_var_from_num(row);
  params[1] = unibi_var_from_num(col);
  const size_t at = out.size();
  size_t room = 32;
  for (;;) {
    out.resize(at + room);
    const size_t n = unibi_run(fmt, params, out.data() + at, room);
    if (n <= room) {
      out.resize(at + n);
      return;
    }
    room = n;
  }
}

// A string capability as it is sent when it takes no parameters, without its padding;
// empty when the entry has none. Most have neither parameters nor padding and are taken as
// they are: the library's interpreter formats numbers with the C library's printf, which
// need not be brought in on the way to the first frame.
std::string StringCap(const unibi_term* t, unibi_string cap) {
  const char* s = unibi_get_str(t, cap);
  std::string out;
  if (s == nullptr) return out;
  if (std::strpbrk(s, "%$") == nullptr) return s;
  AppendExpanded(out, s);
  return out;
}

// The entry has the capability, padding alone not counting: a string with parameters
// always sends something.
bool HasCap(const unibi_term* t, unibi_string cap) {
  const char* s = unibi_get_str(t, cap);
  return s != nullptr && (std::strchr(s, '%') != nullptr || !StringCap(t, cap).empty());
}

bool CupGives(const std::string& cup, int row, int col, const char* want) {
  std::string got;
  AppendExpanded(got, cup.c_str(), row, col);
  return got == want;
}

// cup is the ANSI form CSI row;col H. The form nearly every entry has is known as it is
// written, without expanding it (see StringCap).
bool CupIsAnsi(const std::string& cup) {
  if (cup == "\x1b[%i%p1%d;%p2%dH") return true;
  return !cup.empty() && CupGives(cup, 0, 0, "\x1b[1;1H") && CupGives(cup, 11, 22, "\x1b[12;23H");
}

// Lets go of the entry on every way out of QueryTerminal.
struct Entry {
  unibi_term* T;
  ~Entry() {
    if (T != nullptr) unibi_destroy(T);
  }
};

}  // namespace

bool QueryTerminal(std::string& why) {
  Term.Caps.Known = false;
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    why = "TERM is not set; set it to the terminal's type (for example TERM=xterm-256color).";
    return false;
  }
  const Entry entry{FindEntry(name)};
  if (entry.T == nullptr) {
    why = std::string("TERM=") + name + " is not known here (no terminfo entry); set TERM to the terminal's type.";
    return false;
  }
  const unibi_term* t = entry.T;
  TermCaps& c = Term.Caps;
  c.Known = true;
  // cup is kept as the entry has it, padding and all: it is expanded for every move.
  const char* cup = unibi_get_str(t, unibi_cursor_address);
  c.Cup = cup != nullptr ? cup : "";
  c.CupIsAnsi = CupIsAnsi(c.Cup);
  c.HasEl = HasCap(t, unibi_clr_eol);
  c.HasEch = HasCap(t, unibi_erase_chars);
  c.EnterAlt = StringCap(t, unibi_enter_ca_mode);
  c.LeaveAlt = StringCap(t, unibi_exit_ca_mode);
  if (c.EnterAlt.empty() || c.LeaveAlt.empty()) c.EnterAlt.clear(), c.LeaveAlt.clear();
  Term.Clear = StringCap(t, unibi_clear_screen);
  if (Term.Clear.empty()) Term.Clear = "\x1b[H\x1b[2J";
  // -1 for an entry without colours (vt100, vt220).
  const int colours = unibi_get_num(t, unibi_max_colors);
  Term.Colours = colours > 0 ? colours : 0;
  Term.EraseInColour = unibi_get_bool(t, unibi_back_color_erase);
  if (c.Cup.empty()) {
    why = std::string("TERM=") + name + " cannot place the cursor; a full-screen terminal is needed (or vlmstr --line).";
    return false;
  }
  return true;
}

void AppendEntryCup(std::string& out, int col, int row) { AppendExpanded(out, Term.Caps.Cup.c_str(), row, col); }
