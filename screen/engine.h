// Screen engine: the 80x25 cell array, the window slots, character writing
// with wrap and scroll, and rectangle operations on the cells.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/cp437.h"  // InertGlyph, which the engine's callers use on text shown in place

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;
constexpr int ScreenCells = ScreenRows * ScreenColumns;

// Two bytes a cell, character (code page 437) then attribute, row by row.
extern uint8_t ScreenBuffer[ScreenCells * 2];

struct WindowSlot {
  uint8_t Left, Top;          // outer top-left corner, 0-based screen (mod 256)
  uint8_t Right, Bottom;      // outer bottom-right corner
  int16_t Origin;             // ScreenBuffer element of the outer top-left cell
  uint8_t InnerWidth;         // Right - Left - 1
  uint8_t InnerHeight;        // Bottom - Top - 1
  uint8_t CursorX, CursorY;   // cursor in window coordinates ((1,1) = first inner cell)
  int16_t CursorCell;         // element of the cursor's cell: Origin + row*Columns + column
  uint16_t Attr;              // attribute of written characters (low byte used)
};

constexpr int SlotCount = 20;      // slot 0 is the full screen; handles are 2 x slot number

struct EngineState {
  uint16_t Columns;           // 80
  uint16_t TopSlot;           // handle of the highest slot in use
  uint16_t CurrentSlot;       // handle of the slot that writes and window operations act on
  bool CursorFollow;          // terminal cursor follows writes, moves and selection
  WindowSlot Slots[SlotCount];
};

extern EngineState Engine;

// What the screen asks of the terminal besides its cells; the terminal reads it when it
// presents. Kept apart from EngineState, which the window manager saves and restores
// whole: a restored state must not move the terminal cursor.
struct ScreenCues {
  int CursorCol, CursorRow;  // 0-based screen cell where PlaceCursor last put the cursor
  bool Bell;                 // a bell was written and not yet sounded
};

extern ScreenCues Cues;

// A rectangle in window coordinates of the current slot, inclusive.
struct CellRect {
  uint8_t Left, Top, Right, Bottom;
};

WindowSlot& CurrentSlotRef();

void InitScreen();
int16_t AllocSlot(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void SetSlotRect(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void ReleaseSlot();
void SetSlotCursor(uint8_t column, uint8_t row);
// Writes n characters at the current slot's cursor, each with its wrap and scroll (bell,
// carriage return and line feed act instead of taking a cell); always answers 0.
int16_t WindowWrite(const char* chars, size_t n);
void PlaceCursor();
void Beep();

void ClearRect(CellRect r, uint8_t attr);
void FillAttrRect(CellRect r, uint8_t attr);
void FrameWindow(uint8_t attr);
void ClearWindow(uint8_t attr);
// The save buffer holds (w x h) cells of the current slot's outer rectangle, 2 bytes each.
void SaveWindow(uint8_t* buffer);
void RestoreWindow(const uint8_t* buffer);

// Switch to 80x25 colour text: every cell becomes a blank in attribute 7.
void SetColourTextMode();

// Cell access by 0-based screen position; positions off the screen read as 0 and are not written.
uint8_t CellChar(int column, int row);
uint8_t CellAttr(int column, int row);
