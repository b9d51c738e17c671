// The keys the item list leaves free: their dispatch, the notice on the message row,
// the jump to an item, and undo and redo.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "editor/undo.h"
#include "screen/windows.h"

// Turns a key into a box or an undo step for the highlighted item and keeps the page, highlight
// and message row in agreement afterwards. Undo and redo change the slot first, then pass the item
// number on to be shown. A notice sets a flag that the next clearing tests, so message text
// written by other code is left alone.
ExtraKeysState ExtraKeys{};

namespace {

// Ctrl+Z and Ctrl+Y: the slot is already put back; show it where it lives.
void ShowUndone(int16_t n, std::string_view what, std::string_view none) {
  if (n == 0) {
    ShowNotice(none);
    return;
  }
  GoToItem(n);
  RedrawItemValue(n);
  ShowNotice(std::string(what) + ": item " + IntToText(n));
}

}  // namespace

void ResetExtraKeys() {
  ExtraKeys.NoticeShown = false;
  ExtraKeys.LastSearch.clear();
  ExtraKeys.AgainstLoaded = false;
}

void ExtraKey(KeyCode k) {
  // With field 0 the sum below would give FirstItem - 1, an item before the page; undo and redo
  // are skipped then too.
  if (Editor.CurrentField == 0) return;
  const int16_t n = static_cast<int16_t>(PageView.FirstItem + Editor.CurrentField - 1);
  switch (k) {
    case DefaultKey:
      DefaultBox(n);
      break;
    case FindKey:
      FindBox(n);
      break;
    case ChangedKey:
      ChangedBox();
      break;
    case WholeKey:
      WholePromptBox(n);
      break;
    case ReferenceKey:
      KeysBox();
      break;
    case UndoKey:
      ShowUndone(UndoSlotChange(), "Undone", "Nothing to undo");
      break;
    case RedoKey:
      ShowUndone(RedoSlotChange(), "Redone", "Nothing to redo");
      break;
    default:
      break;
  }
}

void ShowNotice(std::string_view text) {
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
  SetAttr(AttrDarkGrey);
  Con << text;
  // Blanks the tail of a longer text that stood here before.
  WinClearEol();
  SelectWindow(Editor.MainWindow);
  ExtraKeys.NoticeShown = true;
}

void ClearNotice() {
  if (!ExtraKeys.NoticeShown) return;
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
  WinClearEol();
  SelectWindow(Editor.MainWindow);
  ExtraKeys.NoticeShown = false;
}

void GoToItem(int16_t n) {
  if (n < 1 || n > ItemCount) return;
  ShowPage(PageOf(n));
  // FirstItem is read only after ShowPage has turned the page. With FirstItem 19, item 21 is two
  // links on and becomes field 3; Current and CurrentField must name the same row.
  FieldNode* field = PageView.PageFields.First;
  for (int i = PageView.FirstItem; i < n && field != nullptr; ++i) field = field->Next;
  PageView.PageFields.Current = field;
  Editor.CurrentField = static_cast<int16_t>(n - PageView.FirstItem + 1);
  ShowItemHelp(static_cast<int16_t>(n));
}
