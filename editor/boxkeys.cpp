// The box keys' own state, the notice on the message row, the jump to an item, and undo
// and redo shown on the page.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "data/undo.h"
#include "screen/windows.h"

BoxKeysState BoxKeys{};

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

void ResetBoxKeys() {
  BoxKeys.NoticeShown = false;
  BoxKeys.LastSearch.clear();
  BoxKeys.AgainstLoaded = false;
}

void UndoOnPage() { ShowUndone(UndoSlotChange(), "Undone", "Nothing to undo"); }

void RedoOnPage() { ShowUndone(RedoSlotChange(), "Redone", "Nothing to redo"); }

void ShowNotice(std::string_view text) {
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
  SetAttr(AttrDarkGrey);
  Con << text;
  WinClearEol();
  SelectWindow(Editor.MainWindow);
  BoxKeys.NoticeShown = true;
}

void ClearNotice() {
  if (!BoxKeys.NoticeShown) return;
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
  WinClearEol();
  SelectWindow(Editor.MainWindow);
  BoxKeys.NoticeShown = false;
}

void GoToItem(int16_t n) {
  if (n < 1 || n > ItemCount) return;
  ShowPage(PageOf(n));
  FieldNode* field = PageView.PageFields.First;
  for (int i = PageView.FirstItem; i < n && field != nullptr; ++i) field = field->Next;
  PageView.PageFields.Current = field;
  Editor.CurrentField = static_cast<int16_t>(n - PageView.FirstItem + 1);
  ShowItemHelp(static_cast<int16_t>(n));
}
