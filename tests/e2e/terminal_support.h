// For the terminal tests: what the emulator shows, taken whole and compared as the eye
// sees it; the modes a program leaves behind; the editor's screens over a known file.
#pragma once
#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/hardening_support.h"
#include "tests/pty/ptyprogram.h"

struct Picture {
  std::vector<std::string> Text;
  std::vector<int> Fg, Bg;
  int Col = -1, Row = -1;
};

// Rows first to first + rows - 1 of v (all of them by default). A bright foreground is
// taken the same whether it came as a bright colour or as bold on an eight-colour terminal.
inline Picture Take(const VtView& v, int first = 0, int rows = -1) {
  Picture p;
  if (rows < 0) rows = v.Rows - first;
  for (int r = first; r < first + rows; ++r)
    for (int c = 0; c < v.Cols; ++c) {
      int fg = v.CellFg(c, r);
      if (fg >= 0 && fg < 8 && v.CellBold(c, r)) fg += 8;
      p.Text.push_back(v.CellText(c, r));
      p.Fg.push_back(fg);
      p.Bg.push_back(v.CellBg(c, r));
    }
  v.Cursor(p.Col, p.Row);
  p.Row -= first;
  return p;
}

// Nothing shows in cell i: a blank, or a glyph drawn in its background colour.
inline bool Unseen(const Picture& p, size_t i) { return p.Text[i] == " " || (p.Fg[i] >= 0 && p.Fg[i] == p.Bg[i]); }

// Equal as the eye sees it, cell by cell, and the cursor unless b's is -1: cells where
// nothing shows need only the same background.
inline bool SamePicture(const Picture& a, const Picture& b, std::string* why = nullptr) {
  if (a.Text.size() != b.Text.size()) {
    if (why) *why = "sizes differ";
    return false;
  }
  for (size_t i = 0; i < a.Text.size(); ++i) {
    const bool same = Unseen(a, i) && Unseen(b, i) ? a.Bg[i] == b.Bg[i]
                                                   : a.Text[i] == b.Text[i] && a.Fg[i] == b.Fg[i] && a.Bg[i] == b.Bg[i];
    if (!same) {
      if (why)
        *why = "cell " + std::to_string(i % 80) + "," + std::to_string(i / 80) + ": '" + a.Text[i] + "' " +
               std::to_string(a.Fg[i]) + "/" + std::to_string(a.Bg[i]) + " against '" + b.Text[i] + "' " +
               std::to_string(b.Fg[i]) + "/" + std::to_string(b.Bg[i]);
      return false;
    }
  }
  if (b.Col >= 0 && (a.Col != b.Col || a.Row != b.Row)) {
    if (why)
      *why = "cursor " + std::to_string(a.Col) + "," + std::to_string(a.Row) + " against " + std::to_string(b.Col) +
             "," + std::to_string(b.Row);
    return false;
  }
  return true;
}

// The bytes on their own, fed to a fresh 80x25 emulator.
inline Picture PaintedBy(const std::string& bytes) {
  VtView v(25, 80);
  v.Feed(bytes);
  return Take(v);
}

// A bracketed-paste mode switched on is switched off again by the end of out.
inline bool PasteModeLeft(const std::string& out) {
  const size_t on = out.rfind("\x1b[?2004h");
  return on != std::string::npos && out.find("\x1b[?2004l", on) != std::string::npos;
}

// STRINGS.DAT of version 1.3 whose slot k holds "|11Prompt <k> |07here", with bytes
// behind each text that are not zero, so that a save that rewrites them shows.
inline std::string KnownStrings() {
  return StringsBytesOf([](int k) { return "|11Prompt " + std::to_string(k) + " |07here"; }, '\x5A');
}

inline const char* const Typed = "qzx";  // typed into an item's line; no prompt holds it

// The page whose first item is slot `first` of KnownStrings is up: banner, first item, key bar.
inline bool PageUp(const VtView& v, int first) {
  return v.RowText(0).find("VELMORAN") != std::string::npos &&
         v.RowText(2).find("Prompt " + std::to_string(first) + " here") != std::string::npos &&
         v.RowText(23).find("ESC: exit") != std::string::npos;
}

// The column at which text (plain ASCII) stands on a row, or -1.
inline int ColumnOf(const VtView& v, int row, const std::string& text) {
  for (int c = 0; c + static_cast<int>(text.size()) <= v.Cols; ++c) {
    bool here = true;
    for (size_t i = 0; i < text.size() && here; ++i) here = v.CellText(c + static_cast<int>(i), row) == text.substr(i, 1);
    if (here) return c;
  }
  return -1;
}

// The line of the page's first item (slot `first`) is open with Typed in it and the
// cursor just behind it.
inline bool LineTyped(const VtView& v, int first = 0) {
  const int at = ColumnOf(v, 2, Typed);
  int col = -1, row = -1;
  v.Cursor(col, row);
  return at >= 0 && row == 2 && col == at + 3 &&
         v.RowText(2).find("Prompt " + std::to_string(first) + " here") == std::string::npos;
}

inline std::string CursorText(const VtView& v) {
  int col = -1, row = -1;
  v.Cursor(col, row);
  return "cursor at " + std::to_string(col) + "," + std::to_string(row);
}

// One of the I/O counters of process pid ("rchar", "syscr", "syscw" ...), or -1.
inline long IoCounter(pid_t pid, const std::string& name) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == name + ":") return value;
  return -1;
}

// A run through the editor over KnownStrings, step by step: the keys of each step and
// the screen that shows it is done. Nothing in it depends on colours.
struct EditorStep {
  const char* Name;
  void (*Keys)(PtyProgram&);
  bool (*Done)(const VtView&);
};

inline const EditorStep EditSteps[] = {
    {"start", [](PtyProgram&) {}, [](const VtView& v) { return PageUp(v, 0); }},
    {"page change", [](PtyProgram& p) { p.SendKey(VTERM_KEY_PAGEDOWN); }, [](const VtView& v) { return PageUp(v, 18); }},
    {"edit",
     [](PtyProgram& p) {
       p.SendKey(VTERM_KEY_ENTER);
       p.Send(Typed);
     },
     [](const VtView& v) { return LineTyped(v, 18) && v.RowText(21) != ""; }},
    // The value shows in the list, and the help line is cleared until the next key.
    {"stored", [](PtyProgram& p) { p.SendKey(VTERM_KEY_ENTER); },
     [](const VtView& v) { return ColumnOf(v, 2, Typed) >= 29 && v.RowText(21) == ""; }},
};
