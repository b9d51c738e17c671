// The editor program: start-up, the screen layout, the main key loop, the abort
// question and the end of the run.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/keypress.h"
#include "input/fieldlist.h"
#include "screen/windows.h"

// The program's own windows and the field the highlight stood on last.
struct EditorState {
  Window MainWindow;     // screen rows 1 to 20: banner, field number row, the 18 item rows
  Window StatusWindow;   // screen rows 21 to 23: help line, message row; the key bar below it
  Window BoxWindow;      // the box on view, the abort question's or one of F2 to F9 (one at a time)
  int16_t CurrentField;  // the field the highlight stands on after the last key: 1 to 18, 0 after Esc
};
extern EditorState Editor;

// The 26-character notice inside the banner.
inline constexpr std::string_view BannerNotice = " Press F9 for keys & codes";
// A key of the item list, or a range of them (the printable keys): what it does to the
// highlight, what the main loop does then, its label on the key bar and its line in the keys
// box (F9). Every key that acts in the list is a row of this one table.
struct ListKey {
  KeyCode Key;                // the key, or the first of the range
  void (*Action)();           // what the main loop does once the highlight has moved;
                              // nullptr: nothing more (a cursor key)
  std::string_view BarLabel;  // its label on the key bar, with the blanks after it there;
                              // empty when it is not on the bar (the bar goes in table order)
  uint8_t BoxLine;            // its line in the keys box: 1 to 6 on the left, 7 to 12 on the right
  std::string_view BoxName;   // its name there, joined to the names before it by a blank
  std::string_view BoxWords;  // what it does there; empty: it shares the words of the key
                              // before it on the line, its name after that key's
  FieldMove Move = FieldMove::Stay;  // what it does to the highlight first
  KeyCode LastKey = 0;        // the range's last key; 0: the row is Key alone
  bool Typed = false;         // left waiting, not taken: the edit takes it as the first
                              // character typed
};
// Every key of the item list.
extern const std::span<const ListKey> ListKeys;
// The row of key k; null when k does nothing in the list.
const ListKey* FindListKey(KeyCode k);

// The banner's and key bar's texts, without their ornament.
extern const std::string_view BannerText;
std::string KeyBarText();

// Start-up up to the first page on view with its key bar and banner: window manager, the
// record, colour text mode, the item definitions and STRINGS.DAT.
void StartEditor();
// Writes text at the cursor with the ornament of the banner and the key bar round it.
void DrawOrnamented(std::string_view text);
void KeyBar();
void Banner();

// The key loop; it ends only through ExitEditor or a fatal stop.
[[noreturn]] void MainLoop();
// StartEditor, then MainLoop.
[[noreturn]] void RunEditor();

// F10: saves, then ends; a failed save is reported on the message row and the loop goes on.
void SaveAndExit();
// Asks whether to leave without saving; returns only when the answer is No.
void AbortBox();
// Closes the windows, clears the screen, writes the sign-off and ends with code 0.
[[noreturn]] void ExitEditor();

// The item under the highlight; 0 when there is none.
int16_t HighlightedItem();

// Writes an item's help text on the help line (status window row 1, cursor at its start):
// centred when it fits in the 78 columns, else its first 78 columns; never scrolls the row.
void WriteHelpLine(std::string_view help);
// Item n's help on the help line; the main window is selected afterwards.
void ShowItemHelp(int16_t n);
