/*
 * Wraps a libvterm terminal so that tests can feed it a program's output and ask what is on the
 * screen. Bytes go through Feed into the emulator, which updates its cells and calls back for
 * bells, the alternate screen and replies; the callbacks find their VtView through the user
 * pointer. The query methods read cells, pen and cursor straight from libvterm, so they show the
 * state after the last Feed. Columns and rows count from 0.
 */
#include "tests/pty/vtview.h"

#include <utility>

#include "tests/support/utf8.h"

namespace {

int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* v = static_cast<VtView*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) v->AltScreen = val->boolean != 0;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<VtView*>(user)->Bells;
  return 1;
}

void OnOutput(const char* s, size_t len, void* user) { static_cast<VtView*>(user)->Replies.append(s, len); }

// libvterm keeps the pointer to this table, not a copy, so the table has to outlive each screen
// that uses it; a function-local static does.
const VTermScreenCallbacks& Callbacks() {
  static VTermScreenCallbacks cb = [] {
    VTermScreenCallbacks c{};
    c.settermprop = OnTermProp;
    c.bell = OnBell;
    return c;
  }();
  return cb;
}

int ColourIndex(const VTermColor& c, bool fg) {
  // The default flag is tested first because libvterm keeps it beside the colour's type: a default
  // colour can also test as indexed.
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // an RGB colour: not one we ever send
}

// Takes the colour by value because the conversion rewrites it in place. Red 0xAA, green 0x55 and
// blue 0 give 0xAA5500.
uint32_t Rgb(VTermColor c, const VTermState* state) {
  vterm_state_convert_color_to_rgb(state, &c);
  return (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

}  // namespace

VtView::VtView(int rows, int cols) : Rows(rows), Cols(cols) {
  Vt = vterm_new(rows, cols);
  vterm_set_utf8(Vt, 1);
  Screen = vterm_obtain_screen(Vt);
  vterm_screen_enable_altscreen(Screen, 1);
  vterm_screen_set_callbacks(Screen, &Callbacks(), this);
  vterm_output_set_callback(Vt, OnOutput, this);
  // libvterm wants a screen reset before its first use; it comes last so that the callbacks are
  // already in place.
  vterm_screen_reset(Screen, 1);
}

// Frees the screen and the state along with the terminal, so Screen needs no release of its own.
VtView::~VtView() { vterm_free(Vt); }

void VtView::Feed(const std::string& bytes) {
  // libvterm takes a UTF-8 character split over two writes for two broken ones, and a
  // pseudo-terminal may cut the program's one write anywhere: hold back an unfinished one.
  std::string data = Unfinished + bytes;
  Unfinished.clear();
  // Three bytes back are enough, as a UTF-8 character has at most four. With data ending in E2 96,
  // the second step back finds E2, a lead byte of three; 3 > 2, so both bytes wait for the next
  // Feed.
  for (size_t back = 1; back <= 3 && back <= data.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(data[data.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) {
      Unfinished = data.substr(data.size() - back);
      data.resize(data.size() - back);
    }
    break;
  }
  if (!data.empty()) vterm_input_write(Vt, data.data(), data.size());
}

void VtView::Resize(int rows, int cols) {
  // Rows and Cols must change together with the emulator's size, because RowText, Contains and
  // Dump loop over them.
  Rows = rows;
  Cols = cols;
  vterm_set_size(Vt, rows, cols);
}

std::string VtView::CellGlyph(int col, int row) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell)) return "";
  std::string s;
  // A cell may hold a base character followed by combining ones; a zero ends the list.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(s, cell.chars[i]);
  return s;
}

std::string VtView::CellText(int col, int row) const {
  std::string s = CellGlyph(col, row);
  return s.empty() ? " " : s;
}

int VtView::CellFg(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  return ColourIndex(cell.fg, true);
}

int VtView::CellBg(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  return ColourIndex(cell.bg, false);
}

bool VtView::CellBold(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  return cell.attrs.bold != 0;
}

void VtView::CellRgb(int col, int row, uint32_t& fg, uint32_t& bg) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
  const VTermState* state = vterm_obtain_state(Vt);
  fg = Rgb(cell.fg, state);
  bg = Rgb(cell.bg, state);
  // The cell keeps its colours unswapped and reverse as a separate attribute, so the swap is done
  // here.
  if (cell.attrs.reverse) std::swap(fg, bg);
}

void VtView::PenRgb(uint32_t& fg, uint32_t& bg) const {
  VTermState* state = vterm_obtain_state(Vt);
  VTermValue f, b, rev;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &f);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &b);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &rev);
  fg = Rgb(f.color, state);
  bg = Rgb(b.color, state);
  if (rev.boolean) std::swap(fg, bg);
}

std::string VtView::RowText(int row) const {
  std::string s;
  // Going through CellText keeps columns in place, as an unwritten cell still gives a blank. With
  // non-ASCII glyphs, byte offsets in the result are not column numbers.
  for (int c = 0; c < Cols; ++c) s += CellText(c, row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool VtView::Contains(const std::string& utf8) const {
  // Rows are searched one at a time, so text that wraps onto the next row is not found.
  for (int r = 0; r < Rows; ++r)
    if (RowText(r).find(utf8) != std::string::npos) return true;
  return false;
}

std::string VtView::Dump() const {
  std::string s;
  for (int r = 0; r < Rows; ++r) s += "|" + RowText(r) + "\n";
  return s;
}

void VtView::Cursor(int& col, int& row) const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
  col = pos.col;
  row = pos.row;
}
