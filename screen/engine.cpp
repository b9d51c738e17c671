// The screen engine. Positions in ScreenBuffer are element numbers (row x 80 + column);
// an element outside the 80x25 array is never read or written.
#include "screen/engine.h"

#include <cstring>

// Keeps a text screen in memory and draws windows into it. Text enters through WindowWrite, which
// puts characters at the current slot's cursor and wraps and scrolls inside its frame; the window
// and rectangle operations turn the slot's position into screen rectangles and use the same cell
// helpers. Nothing here talks to the terminal: the cursor position and the bell are left in Cues.
// InitScreen must run before windows are used, because Engine.Columns starts at zero and scales
// every row.
uint8_t ScreenBuffer[ScreenCells * 2];
EngineState Engine;
ScreenCues Cues;

namespace {

constexpr uint8_t Blank = 32;

bool OnScreen(int element) { return element >= 0 && element < ScreenCells; }

// The test is on the element, not the column: column 80 of row 0 is element 80, the first cell of
// row 1.
void PutCell(int element, uint8_t ch, uint8_t attr) {
  if (!OnScreen(element)) return;
  ScreenBuffer[element * 2] = ch;
  ScreenBuffer[element * 2 + 1] = attr;
}

void PutAttr(int element, uint8_t attr) {
  if (OnScreen(element)) ScreenBuffer[element * 2 + 1] = attr;
}

void GetCell(int element, uint8_t& ch, uint8_t& attr) {
  if (OnScreen(element)) {
    ch = ScreenBuffer[element * 2];
    attr = ScreenBuffer[element * 2 + 1];
  } else {
    ch = 0;
    attr = 0;
  }
}

int Element(int column, int row) { return row * Engine.Columns + column; }

// Screen rectangle, inclusive, corners already 0-based screen coordinates (0..255).
struct ScreenRect {
  int Left, Top, Right, Bottom;
};

// The sums wrap at 256, which the full-screen slot relies on: with Left 255, window column 1
// becomes 0 and column 80 becomes 79.
ScreenRect ToScreen(CellRect r) {
  const WindowSlot& s = CurrentSlotRef();
  return {uint8_t(r.Left + s.Left), uint8_t(r.Top + s.Top), uint8_t(r.Right + s.Left),
          uint8_t(r.Bottom + s.Top)};
}

// For slot 0 this is empty, as Left 255 lies beyond Right 80, so framing, saving and restoring it
// do nothing.
ScreenRect OuterRect(const WindowSlot& s) { return {s.Left, s.Top, s.Right, s.Bottom}; }

ScreenRect InnerRect(const WindowSlot& s) {
  return {uint8_t(s.Left + 1), uint8_t(s.Top + 1), uint8_t(s.Right - 1), uint8_t(s.Bottom - 1)};
}

void Fill(ScreenRect r, uint8_t ch, uint8_t attr) {
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) PutCell(Element(x, y), ch, attr);
}

void ScrollUp(ScreenRect r, uint8_t attr) {
  // Rows go from top to bottom, so each is copied up before the next one overwrites it.
  for (int y = r.Top + 1; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) {
      uint8_t ch, a;
      GetCell(Element(x, y), ch, a);
      PutCell(Element(x, y - 1), ch, a);
    }
  // With no inner rows, Bottom lies above Top, and filling that row would blank cells outside the
  // rectangle.
  if (r.Bottom >= r.Top) Fill({r.Left, r.Bottom, r.Right, r.Bottom}, Blank, attr);
}

// Keeps CursorCell in step with the coordinates. A window at column 10, row 5 has Origin 410, so
// its cursor (1,1) is element 491: column 11, row 6.
void SetCursor(WindowSlot& s, uint8_t column, uint8_t row) {
  s.CursorX = column;
  s.CursorY = row;
  s.CursorCell = int16_t(s.Origin + row * Engine.Columns + column);
}

}  // namespace

// Handle 6 is slot 3. The remainder keeps the index inside the array for any handle.
WindowSlot& CurrentSlotRef() { return Engine.Slots[(Engine.CurrentSlot / 2) % SlotCount]; }

void InitScreen() {
  Engine.Columns = ScreenColumns;
  Engine.TopSlot = 0;
  WindowSlot& full = Engine.Slots[0];
  // 255 acts as -1, putting the missing frame just off the screen. Origin is -81 to match, so that
  // cursor (1,1) falls on element 0.
  full.Left = 255;
  full.Top = 255;
  full.Right = uint8_t(Engine.Columns);
  full.Bottom = ScreenRows;
  full.Origin = int16_t(-Engine.Columns - 1);
  full.InnerWidth = uint8_t(Engine.Columns);
  full.InnerHeight = ScreenRows;
  SetCursor(full, 1, 1);
  full.Attr = 7;
  Engine.CurrentSlot = 0;
  Engine.CursorFollow = true;
}

int16_t AllocSlot(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  int handle = Engine.TopSlot + 2;
  // The last usable handle is 38, slot 19. A refusal changes nothing.
  if (handle >= 40) return -1;
  Engine.TopSlot = uint16_t(handle);
  // The new slot must be current before SetSlotRect, which works on the current one, and the
  // cursor comes after it because it needs Origin.
  Engine.CurrentSlot = uint16_t(handle);
  SetSlotRect(left, top, right, bottom);
  WindowSlot& s = CurrentSlotRef();
  SetCursor(s, 1, 1);
  s.Attr = 7;
  return int16_t(handle);
}

// The cursor's cell still comes from the old Origin until a cursor is set again. Right must exceed
// left, as equal edges would wrap the inner width to 255.
void SetSlotRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  WindowSlot& s = CurrentSlotRef();
  s.Left = left;
  s.Top = top;
  s.Right = right;
  s.Bottom = bottom;
  s.Origin = int16_t(top * Engine.Columns + left);
  s.InnerWidth = uint8_t(right - left - 1);
  s.InnerHeight = uint8_t(bottom - top - 1);
}

// Slots are released from the top down, and slot 0 stays. CurrentSlot is not changed, so selecting
// another slot is up to the caller.
void ReleaseSlot() {
  if (Engine.TopSlot != 0) Engine.TopSlot = uint16_t(Engine.TopSlot - 2);
}

void SetSlotCursor(uint8_t column, uint8_t row) { SetCursor(CurrentSlotRef(), column, row); }

namespace {

// One character at slot s's cursor; inline, as console text comes a character at a time.
[[gnu::always_inline]] inline void WriteChar(WindowSlot& s, uint8_t c) {
  uint8_t column = s.CursorX;
  if (c < 32) {
    if (c == 7) {
      Beep();
      return;
    }
    if (c == 13) {
      SetCursor(s, 1, s.CursorY);
      return;
    }
  }
  // A line feed skips to the row step with its column kept. Other characters wrap as soon as the
  // last column is filled: at width 78, one written in column 78 leaves the cursor in column 1 of
  // the next row.
  if (c != 10) {
    PutCell(s.CursorCell, c, uint8_t(s.Attr));
    column = uint8_t(column + 1);
    if (column <= s.InnerWidth) {
      SetCursor(s, column, s.CursorY);
      return;
    }
    column = 1;
  }
  uint8_t row = uint8_t(s.CursorY + 1);
  if (row <= s.InnerHeight) {
    SetCursor(s, column, row);
    return;
  }
  // On the last row the contents move up instead, and the cursor keeps its row.
  ScrollUp(InnerRect(s), uint8_t(s.Attr));
  SetCursor(s, column, s.CursorY);
}

}  // namespace

int16_t WindowWrite(const char* chars, size_t n) {
  WindowSlot& s = CurrentSlotRef();
  for (size_t i = 0; i < n; ++i) WriteChar(s, static_cast<uint8_t>(chars[i]));
  if (Engine.CursorFollow) PlaceCursor();
  return 0;
}

void PlaceCursor() {
  const WindowSlot& s = CurrentSlotRef();
  Cues.CursorCol = uint8_t(s.Left + s.CursorX);
  Cues.CursorRow = uint8_t(s.Top + s.CursorY);
}

void Beep() { Cues.Bell = true; }

void ClearRect(CellRect r, uint8_t attr) { Fill(ToScreen(r), Blank, attr); }

void FillAttrRect(CellRect r, uint8_t attr) {
  ScreenRect s = ToScreen(r);
  for (int y = s.Top; y <= s.Bottom; ++y)
    for (int x = s.Left; x <= s.Right; ++x) PutAttr(Element(x, y), attr);
}

void FrameWindow(uint8_t attr) {
  ScreenRect r = OuterRect(CurrentSlotRef());
  // The corners are written outside the loops, so crossed edges would still draw them without this
  // test.
  if (r.Right < r.Left || r.Bottom < r.Top) return;
  for (int x = r.Left + 1; x < r.Right; ++x) {
    PutCell(Element(x, r.Top), 196, attr);
    PutCell(Element(x, r.Bottom), 196, attr);
  }
  for (int y = r.Top + 1; y < r.Bottom; ++y) {
    PutCell(Element(r.Left, y), 179, attr);
    PutCell(Element(r.Right, y), 179, attr);
  }
  PutCell(Element(r.Left, r.Top), 218, attr);
  PutCell(Element(r.Right, r.Top), 191, attr);
  PutCell(Element(r.Left, r.Bottom), 192, attr);
  PutCell(Element(r.Right, r.Bottom), 217, attr);
}

void ClearWindow(uint8_t attr) { Fill(InnerRect(CurrentSlotRef()), Blank, attr); }

// Whether a row's elements from x = left to right are all on the screen: then they are
// copied at once, being consecutive.
bool RowOnScreen(int left, int right, int y) {
  return left <= right && OnScreen(Element(left, y)) && OnScreen(Element(right, y));
}

void SaveWindow(uint8_t* buffer) {
  ScreenRect r = OuterRect(CurrentSlotRef());
  for (int y = r.Top; y <= r.Bottom; ++y) {
    if (RowOnScreen(r.Left, r.Right, y)) {
      const size_t bytes = static_cast<size_t>(r.Right - r.Left + 1) * 2;
      std::memcpy(buffer, ScreenBuffer + Element(r.Left, y) * 2, bytes);
      buffer += bytes;
      continue;
    }
    // Cells off the screen are stored as two zero bytes, so the buffer keeps its full size: a 10
    // by 4 window takes 80 bytes.
    for (int x = r.Left; x <= r.Right; ++x) {
      GetCell(Element(x, y), buffer[0], buffer[1]);
      buffer += 2;
    }
  }
}

// The slot must have the same outer rectangle as at SaveWindow, since the buffer holds no size.
// Cells off the screen are skipped, but their bytes are still stepped over.
void RestoreWindow(const uint8_t* buffer) {
  ScreenRect r = OuterRect(CurrentSlotRef());
  for (int y = r.Top; y <= r.Bottom; ++y) {
    if (RowOnScreen(r.Left, r.Right, y)) {
      const size_t bytes = static_cast<size_t>(r.Right - r.Left + 1) * 2;
      std::memcpy(ScreenBuffer + Element(r.Left, y) * 2, buffer, bytes);
      buffer += bytes;
      continue;
    }
    for (int x = r.Left; x <= r.Right; ++x) {
      PutCell(Element(x, y), buffer[0], buffer[1]);
      buffer += 2;
    }
  }
}

// Resets cells alone; slots and cursors stay as they are.
void SetColourTextMode() {
  for (int i = 0; i < ScreenCells; ++i) PutCell(i, Blank, 7);
}

// Checks column and row separately, so column 80 reads as 0 and not as the next row's first cell.
uint8_t CellChar(int column, int row) {
  if (column < 0 || column >= ScreenColumns || row < 0 || row >= ScreenRows) return 0;
  return ScreenBuffer[(row * ScreenColumns + column) * 2];
}

uint8_t CellAttr(int column, int row) {
  if (column < 0 || column >= ScreenColumns || row < 0 || row >= ScreenRows) return 0;
  return ScreenBuffer[(row * ScreenColumns + column) * 2 + 1];
}
