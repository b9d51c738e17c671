/*
 * Wraps a libvterm terminal: bytes go in through VtFeed, VtSnapshot copies out cells, cursor and
 * pen as plain RGB data, and replies leave through OnOutput.
 */
#include "bench/keystrokes/vtscreen.h"

#include <errno.h>
#include <unistd.h>
#include "tests/support/utf8.h"

namespace {

// Writes on after short writes and interrupts; any other failure drops the rest of the reply.
void OnOutput(const char* s, size_t len, void* user) {
  const auto* v = static_cast<const VtScreen*>(user);
  while (v->ReplyFd >= 0 && len > 0) {
    ssize_t w = write(v->ReplyFd, s, len);
    if (w > 0) {
      s += w;
      len -= static_cast<size_t>(w);
    } else if (!(w < 0 && errno == EINTR)) {
      return;
    }
  }
}

// The conversion overwrites its argument, so the colour is taken by value. Red 0x12, green 0x34
// and blue 0x56 give 0x123456.
uint32_t Rgb(VTermColor c, const VTermState* state) {
  vterm_state_convert_color_to_rgb(state, &c);
  return (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

}  // namespace

VtScreen::VtScreen() {
  Vt = vterm_new(SnapRows, SnapCols);
  vterm_set_utf8(Vt, 1);
  Screen = vterm_obtain_screen(Vt);
  State = vterm_obtain_state(Vt);
  vterm_screen_enable_altscreen(Screen, 1);
  // libvterm keeps this pointer for the callback, so the object must stay at its address.
  vterm_output_set_callback(Vt, OnOutput, this);
  vterm_screen_reset(Screen, 1);
}

VtScreen::~VtScreen() { vterm_free(Vt); }

void VtFeed(VtScreen& v, const char* bytes, size_t len) {
  if (len > 0) vterm_input_write(v.Vt, bytes, len);
}

Snapshot VtSnapshot(const VtScreen& v) {
  Snapshot s;
  for (int row = 0; row < SnapRows; ++row)
    for (int col = 0; col < SnapCols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(v.Screen, VTermPos{row, col}, &cell);
      SnapCell& out = CellAt(s, col, row);
      // A cell can hold a base character and combining marks; a zero ends the list.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out.Glyph, cell.chars[i]);
      out.Fg = Rgb(cell.fg, v.State);
      out.Bg = Rgb(cell.bg, v.State);
      // Swapped here so that comparisons see the colours as displayed; the pen below gets the same
      // treatment.
      if (cell.attrs.reverse) std::swap(out.Fg, out.Bg);
    }
  VTermPos pos;
  vterm_state_get_cursorpos(v.State, &pos);
  s.CursorCol = pos.col;
  s.CursorRow = pos.row;
  VTermValue fg, bg, rev;
  vterm_state_get_penattr(v.State, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(v.State, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(v.State, VTERM_ATTR_REVERSE, &rev);
  s.PenFg = Rgb(fg.color, v.State);
  s.PenBg = Rgb(bg.color, v.State);
  if (rev.boolean) std::swap(s.PenFg, s.PenBg);
  return s;
}
