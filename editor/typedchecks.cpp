// The checks of Int, Time and Path items and the colour picker of Attrib items.
#include "editor/typedchecks.h"

#include <sys/stat.h>

#include "screen/console.h"

#include "data/numbers.h"
#include "data/typedvalue.h"
#include "editor/colours.h"
#include "editor/editeditem.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "data/slotvalues.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/windows.h"

TypedCheckState TypedChecks{};

namespace {
// Leaves the status window selected with the cursor on its second row, so each caller must select
// the main window again when done.
void StartMessageRow() {
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
}
}  // namespace

// The message must end with its own spacing, since the key prompt follows directly. The key read
// only ends the wait; its code is dropped.
void MessageAndWait(std::string_view message) {
  StartMessageRow();
  SetAttr(AttrDarkGrey);
  Con << message;
  SetAttr(AttrWhite);
  Con << "Press any key...";
  WinClearEol();
  ReadKeyCode();
  SelectWindow(Editor.MainWindow);
}

void ShowIntRange() {
  SelectWindow(Editor.StatusWindow);
  SetAttr(AttrDarkGrey);
  WinGotoXY(1, 2);
  WinClearEol();
  Con << IntRangeText(EditedItem());
  SetAttr(AttrWhite);
  SelectWindow(Editor.MainWindow);
}

// Refused input returns before the store, so the item keeps its old value.
void StoreInt(std::string_view input) {
  const TypedValue v = CheckIntInput(EditedItem(), input);
  if (!v.Ok()) {
    MessageAndWait(v.Message);
    return;
  }
  StoreEditedValue(v.Text);
  SelectWindow(Editor.MainWindow);
}

// A single character is stored only if it is N or n: "7" is dropped without a message. Any other
// length, empty included, must pass TimeInputValid.
void StoreTime(std::string_view input) {
  if (input.size() == 1) {
    if (input == "N" || input == "n") StoreText(input);
    return;
  }
  if (TimeInputValid(input)) StoreText(input);
}

void CheckPath(std::string_view input) {
  // An empty line checks the stored path; a trailing backslash is dropped.
  StoreText(PathInputText(input, EditedValue().View()));
  // Read back after the store, so the path tested is the one the item now holds. It stays stored
  // even if the directory is missing and the sysop declines to create it.
  const std::string path = EditedValue().Str();
  if (DirectoryExists(path)) return;

  StartMessageRow();
  SetAttr(AttrDarkGrey);
  Con << NoSuchPathMessage;
  SetAttr(AttrWhite);
  Con << "Create it now? ";
  WinClearEol();
  std::string answer = ReadConsoleLine(80);
  SelectWindow(Editor.MainWindow);
  if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) return;
  // One level only, and no shell: the parent directory must exist.
  if (::mkdir(path.c_str(), 0777) != 0) MessageAndWait("Error creating directory*  ");
}

// Returns the chosen colour, 0 to 15, on Enter and the item's present number on Esc;
// PickerAccepted tells the two apart.
uint16_t ColourPicker() {
  OpenWindow(TypedChecks.PickerWindow, 18, 9, 50, 14, AttrWhite, AttrWhite);
  WinGotoXY(5, 1);
  SetAttr(AttrWhite);
  Con << "  Color Selection";
  WinGotoXY(10, 3);
  for (uint8_t c = 0; c < 16; ++c) {
    SetAttr(c);
    Con << '\xDB';
  }
  // The marker starts at black, whatever colour the item holds.
  uint8_t c = 0;
  KeyCode k;
  do {
    WinGotoXY(static_cast<uint8_t>(10 + c), 2);
    SetAttr(AttrWhite);
    Con << '\x1F';
    WinGotoXY(2, 3);
    if (c != 0) {
      SetAttr(c);
      Con << ColourNames[c];
    } else {
      // Black on black would be invisible. With the three blanks the name fills columns 2 to 9, up
      // to the colour bar at 10.
      SetAttr(AttrBlackOnGrey);
      Con << "Black";
      SetAttr(AttrBlack);
      Con << "   ";
    }
    k = ReadKeyCode();
    if (k == KeyRight || k == KeyNoChar2 || k == KeyLeft || k == KeyNoChar1) {
      // The blank goes out in the attribute now current, so it shows black.
      WinGotoXY(static_cast<uint8_t>(10 + c), 2);
      Con << ' ';
      // Adding 15 steps back without going negative: from 0 to 15, from 5 to 4.
      c = (k == KeyRight || k == KeyNoChar2) ? static_cast<uint8_t>((c + 1) % 16) : static_cast<uint8_t>((c + 15) % 16);
    }
  } while (k != KeyEnter && k != KeyEsc);
  TypedChecks.PickerAccepted = k == KeyEnter;
  uint16_t result = TypedChecks.PickerAccepted ? c : static_cast<uint16_t>(SlotNumber(EditedValue()));
  CloseWindow();
  SelectWindow(Editor.MainWindow);
  return result;
}
