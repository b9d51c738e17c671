// The window manager over the screen engine's slots.
#include "screen/windows.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "screen/console.h"
#include "screen/engine.h"
#include "base/halt.h"
#include "screen/winout.h"

// Lays framed windows over the engine's slots: opening one pushes the current window, takes a
// slot, saves the cells beneath and draws; closing undoes this and returns to the pushed window.
// CurrentWindow and Engine.CurrentSlot are kept in step, since the engine drawing calls are given
// no window. InitWindows has to run first, because it puts DefaultWindow at the bottom of
// WindowStack. A second stack holds whole copies of the engine state.
Window DefaultWindow;
Window* CurrentWindow = &DefaultWindow;
WindowStackState WindowStack;
DataAreaStackState DataAreaStack;

namespace {

// Save buffers of the windows now open, by slot number, so a fresh InitWindows
// can give back what a run that ended without closing its windows left behind.
uint8_t* OpenSaveBufs[SlotCount + 1];

[[noreturn]] void Stop(std::string_view message, int code) {
  Con << message << LineEnd;
  Halt(code);
}

void* Allocate(size_t bytes) {
  // malloc(0) may return null, so at least one byte is requested and null can only mean failure.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) Stop("Not enough memory", HeapOverflowExit);
  return p;
}

}  // namespace

void InitWindows() {
  InitScreen();
  for (int i = 0; i < DataAreaStack.Depth && i < DataAreaStackSize; ++i) {
    std::free(DataAreaStack.Entries[i].State);
    DataAreaStack.Entries[i] = {};
  }
  // Unused entries are null, which free ignores, so this also works on the first call.
  for (auto& buf : OpenSaveBufs) {
    std::free(buf);
    buf = nullptr;
  }
  DefaultWindow = Window{};
  DefaultWindow.Handle = 0;
  DefaultWindow.SlotNo = 1;
  // The outer edge lies one cell off the screen, so Width = X2 - X1 - 1 gives the full column
  // count.
  DefaultWindow.X1 = -1;
  DefaultWindow.Y1 = -1;
  DefaultWindow.X2 = int16_t(Engine.Columns);
  DefaultWindow.Y2 = ScreenRows;
  DefaultWindow.Width = int16_t(Engine.Columns);
  DefaultWindow.Height = ScreenRows;
  DefaultWindow.FrameAttr = 7;
  DefaultWindow.FillAttr = 7;
  DefaultWindow.ValueAttr = 15;
  DefaultWindow.PromptAttr = 15;
  DefaultWindow.HighlightAttr = 112;
  DefaultWindow.InputAttr = 15;
  DefaultWindow.SaveSize = 0;
  DefaultWindow.SaveBuf = nullptr;
  DataAreaStack.Depth = 0;
  WindowStack.Depth = 0;
  WindowStack.Entries[0] = &DefaultWindow;
  CurrentWindow = &DefaultWindow;
}

void PushWindow() {
  // Depth is the index of the top entry, not a count, so 50 is the highest it may reach.
  if (WindowStack.Depth >= WindowStackSize - 1) Stop("Too many pushed windows", ExitLimit);
  ++WindowStack.Depth;
  WindowStack.Entries[WindowStack.Depth] = CurrentWindow;
}

void PopWindow() {
  // At depth 0 this selects DefaultWindow again and leaves it on the stack.
  SelectWindow(*WindowStack.Entries[WindowStack.Depth]);
  if (WindowStack.Depth > 0) --WindowStack.Depth;
}

void OpenWindow(Window& w, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t frameAttr,
                int16_t fillAttr) {
  PushWindow();
  // Brings in the colours that have no parameter here, such as ValueAttr and InputAttr.
  w = DefaultWindow;
  --x1;
  --y1;
  --x2;
  --y2;
  int16_t handle = AllocSlot(uint8_t(x1), uint8_t(y1), uint8_t(x2), uint8_t(y2));
  if (handle == -1) Stop("Too many opened windows", ExitLimit);
  w.Handle = handle;
  SelectWindow(w);
  w.SlotNo = int16_t(handle / 2 + 1);
  w.X1 = x1;
  w.Y1 = y1;
  w.X2 = x2;
  w.Y2 = y2;
  w.Width = int16_t(x2 - x1 - 1);
  w.Height = int16_t(y2 - y1 - 1);
  // Columns 10 to 30 and rows 5 to 10 give 21 * 6 * 2 = 252 bytes. Above 32767 the field turns
  // negative: 40000 is stored as -25536, and the uint16_t cast below recovers 40000.
  w.SaveSize = int16_t((x2 - x1 + 1) * (y2 - y1 + 1) * 2);
  w.FrameAttr = frameAttr;
  w.FillAttr = fillAttr;
  w.SaveBuf = static_cast<uint8_t*>(Allocate(size_t(uint16_t(w.SaveSize))));
  OpenSaveBufs[w.SlotNo] = w.SaveBuf;
  // Must precede the frame and the clearing, or the buffer would hold the new window instead of
  // what it covers.
  SaveWindow(w.SaveBuf);
  FrameWindow(uint8_t(frameAttr));
  ClearWindow(uint8_t(fillAttr));
}

void CloseWindow() {
  Window& w = *CurrentWindow;
  if (w.Handle == 0) return;
  RestoreWindow(w.SaveBuf);
  std::free(w.SaveBuf);
  // Forgetting the buffer here keeps a later InitWindows from freeing it twice.
  if (w.SlotNo >= 0 && w.SlotNo <= SlotCount && OpenSaveBufs[w.SlotNo] == w.SaveBuf)
    OpenSaveBufs[w.SlotNo] = nullptr;
  w.SaveBuf = nullptr;
  ReleaseSlot();
  w.Handle = 0;
  PopWindow();
}

void SelectWindow(Window& w) {
  Engine.CurrentSlot = uint16_t(w.Handle);
  CurrentWindow = &w;
  if (Engine.CursorFollow) PlaceCursor();
}

void PushDataArea() {
  if (DataAreaStack.Depth >= DataAreaStackSize) Stop("Too many pushed data areas", ExitLimit);
  auto* copy = static_cast<EngineState*>(Allocate(sizeof(EngineState)));
  std::memcpy(copy, &Engine, sizeof(EngineState));
  DataAreaStack.Entries[DataAreaStack.Depth] = {copy, CurrentWindow};
  ++DataAreaStack.Depth;
}

void PopDataArea() {
  if (DataAreaStack.Depth == 0) return;
  --DataAreaStack.Depth;
  auto& top = DataAreaStack.Entries[DataAreaStack.Depth];
  // Brings back CurrentSlot too, so CurrentWindow is assigned directly, without SelectWindow.
  std::memcpy(&Engine, top.State, sizeof(EngineState));
  CurrentWindow = top.Current;
  std::free(top.State);
  top = {};
}

void WinGotoXY(uint8_t column, uint8_t row) {
  SetSlotCursor(column, row);
  if (Engine.CursorFollow) PlaceCursor();
}

uint8_t WinWhereX() { return Engine.Slots[(CurrentWindow->SlotNo - 1) % SlotCount].CursorX; }

uint8_t WinWhereY() { return Engine.Slots[(CurrentWindow->SlotNo - 1) % SlotCount].CursorY; }

void WinClearEol() {
  const WindowSlot& s = CurrentSlotRef();
  // With Width 19, a cursor at column 5 clears 5 to 19; at 20 nothing is left to clear.
  if (s.CursorX > CurrentWindow->Width) return;
  ClearRect({s.CursorX, s.CursorY, uint8_t(CurrentWindow->Width), s.CursorY}, uint8_t(s.Attr));
}

void SetAttr(uint16_t attr) { CurrentSlotRef().Attr = attr; }

void HighlightSpan(uint8_t first, uint8_t last, uint8_t row, uint8_t attr) {
  if (last < first) return;
  FillAttrRect({first, row, last, row}, attr);
}

void SetCursorFollow(bool on) { Engine.CursorFollow = on; }
