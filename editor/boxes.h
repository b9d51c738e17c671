// The box keys of the item list and what they open over the page: F2 the default and
// putting it back, F3 find, F4 what changed, F5 the whole prompt, F9 keys and codes; and
// Ctrl+Z undo, Ctrl+Y redo with their notice. Every box closes with the cells under it put
// back as they were.
#pragma once
#include "data/pipetext.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/keyboard.h"

constexpr KeyCode DefaultKey = CodeOfScan(ScanF1 + 1);    // F2
constexpr KeyCode FindKey = CodeOfScan(ScanF1 + 2);       // F3
constexpr KeyCode ChangedKey = CodeOfScan(ScanF1 + 3);    // F4
constexpr KeyCode WholeKey = CodeOfScan(ScanF1 + 4);      // F5
constexpr KeyCode ReferenceKey = CodeOfScan(ScanF1 + 8);  // F9
constexpr KeyCode UndoKey = 26;                           // Ctrl+Z
constexpr KeyCode RedoKey = 25;                           // Ctrl+Y

// What the box keys keep from one key to the next.
struct BoxKeysState {
  bool NoticeShown;           // a notice stands on the message row until the next key
  std::string LastSearch;     // the text of the last find, for F3 with an empty line
  bool AgainstLoaded;         // F4 compares with what was loaded, else with the defaults
};
extern BoxKeysState BoxKeys;

// Forgets the notice, the last search and the F4 choice (start of a run).
void ResetBoxKeys();
// Ctrl+Z and Ctrl+Y: puts back the slot of the last change in effect, or makes the last
// one undone again, shows it on its page and says so on the message row.
void UndoOnPage();
void RedoOnPage();
// Clears the message row when a notice stands there (the main loop, at every key).
void ClearNotice();
// Writes a notice on the message row; it stays until the next key.
void ShowNotice(std::string_view text);
// Turns the page to item n and puts the highlight and its help line there.
void GoToItem(int16_t n);

// The boxes; n is the item under the highlight.
void WholePromptBox(int16_t n);   // F5
void DefaultBox(int16_t n);       // F2
void FindBox(int16_t n);          // F3
void ChangedBox();                // F4
void KeysBox();                   // F9

// Box drawing shared by the boxes: a box over the given screen rectangle with a title
// on its top frame row.
void OpenBox(int16_t left, int16_t top, int16_t right, int16_t bottom, std::string_view title);
// A hint on the box's bottom frame row, from column 2.
void BoxHint(std::string_view hint);
// Text at a place of the box in a colour.
void BoxText(uint8_t column, uint8_t row, uint8_t attr, std::string_view text);
// Writes cells from window column 1 of the row on, width cells a row, on at most rows rows.
void BoxCells(const std::vector<PipeCell>& cells, uint8_t row, int rows);
// Closes the box and selects the main window.
void CloseBox();
// Takes keys until one of the box's closing keys: Esc, Enter or the key that opened it.
KeyCode WaitCloseKey(KeyCode own);
