// Window manager: framed text windows over the screen engine, the current
// window, the stack of windows to return to and the stack of saved engine states.
#pragma once
#include <cstdint>

struct Window {
  int16_t Handle;         // engine slot handle; 0 = full screen or not open
  int16_t SlotNo;         // Handle / 2 + 1
  int16_t X1, Y1;         // outer top-left corner, 0-based screen
  int16_t X2, Y2;         // outer bottom-right corner, 0-based screen
  int16_t Width;          // inner width, X2 - X1 - 1
  int16_t Height;         // inner height, Y2 - Y1 - 1
  int16_t FrameAttr;      // attribute the frame was drawn with
  int16_t FillAttr;       // attribute the inside was cleared with
  int16_t ValueAttr;      // field-list value colour
  int16_t PromptAttr;     // field-list prompt colour
  int16_t HighlightAttr;  // field-list highlight colour
  int16_t InputAttr;      // line-editor input colour
  int16_t SaveSize;       // bytes of saved cells, 2 per cell
  uint8_t* SaveBuf;       // saved cells of the outer rectangle, owned while open
};

extern Window DefaultWindow;
extern Window* CurrentWindow;

constexpr int WindowStackSize = 51;    // entry 0 is DefaultWindow
constexpr int DataAreaStackSize = 50;

struct WindowStackState {
  Window* Entries[WindowStackSize];
  int Depth;
};
extern WindowStackState WindowStack;

struct DataAreaStackState {
  struct Entry {
    struct EngineState* State;  // heap copy of the whole engine state
    Window* Current;            // window current at the push
  };
  Entry Entries[DataAreaStackSize];
  int Depth;
};
extern DataAreaStackState DataAreaStack;

void InitWindows();
void OpenWindow(Window& w, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t frameAttr,
                int16_t fillAttr);
void CloseWindow();
void SelectWindow(Window& w);
void PushWindow();
void PopWindow();
void PushDataArea();
void PopDataArea();
void WinGotoXY(uint8_t column, uint8_t row);
uint8_t WinWhereX();
uint8_t WinWhereY();
void WinClearEol();
void SetAttr(uint16_t attr);
void HighlightSpan(uint8_t first, uint8_t last, uint8_t row, uint8_t attr);
void SetCursorFollow(bool on);
// PlaceCursor is the engine's (engine.h).
