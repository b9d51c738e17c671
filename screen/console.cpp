// The console: output straight into WindowWrite, numbers by std::to_chars; lines read
// through the line editor's field on the current window.
#include "screen/console.h"

#include <charconv>

#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "screen/winout.h"

ConsoleOut Con;
ConsoleOut& WinOutput = Con;
uint32_t LineRedrawCount = 0;
LineEditOutcome LastLineOutcome{};

void ConWrite(const char* chars, size_t n) {
  if (n) WindowWrite(chars, n);
}

void ConWriteInt(long long value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  ConWrite(buf, static_cast<size_t>(r.ptr - buf));
}

namespace {

// The field's cells, then the cursor in it, where the terminal shows it.
void DrawLineEdit(const LineEdit& e) {
  ++LineRedrawCount;
  WinGotoXY(static_cast<uint8_t>(e.StartCol), static_cast<uint8_t>(e.Row));
  const std::string cells = LineEditCells(e);
  if (!cells.empty()) Con << cells;
  WinGotoXY(static_cast<uint8_t>(LineEditCursorCol(e)), static_cast<uint8_t>(e.Row));
  PlaceCursor();
}

}  // namespace

std::string ReadConsoleLine(size_t capacity) {
  PushDataArea();
  SetCursorFollow(false);
  SetAttr(static_cast<uint16_t>(CurrentWindow->InputAttr));
  LineEdit e = BeginLineEdit(WinWhereX(), WinWhereY(), CurrentWindow->Width);
  do {
    if (!KeyPressed()) DrawLineEdit(e);
  } while (LineEditKey(e, TakeKey()));
  DrawLineEdit(e);
  LastLineOutcome = {static_cast<int16_t>(e.Cursor), static_cast<int16_t>(e.Scroll)};
  PopDataArea();
  if (e.Line.size() > capacity) e.Line.resize(capacity);
  return e.Line;
}
