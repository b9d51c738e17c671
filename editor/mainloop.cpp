// The main key loop, the abort question and the end of the run.
#include "screen/console.h"

#include "data/itemdefs.h"
#include "data/numbers.h"
#include "data/strings_file.h"
#include "data/strings_store.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/itemedit.h"
#include "editor/pageview.h"
#include "editor/typedchecks.h"
#include "input/keyboard.h"
#include "screen/engine.h"
#include "screen/halt.h"
#include "screen/windows.h"
#include "screen/winout.h"

void MainLoop() {
  for (;;) {
    Editor.CurrentField = RunFieldList(PageView.PageFields);
    ClearNotice();
    SelectWindow(Editor.StatusWindow);
    WinGotoXY(1, 1);
    WinClearEol();
    SetAttr(AttrLightGrey);
    if (Editor.CurrentField != 0)
      WriteHelpLine(ItemTable[PageView.FirstItem + Editor.CurrentField - 1].Help.View());
    SelectWindow(Editor.MainWindow);

    KeyCode k = PollKeyCode();
    if (k >= 32 && k <= 126) {
      EditItem(Editor.CurrentField, true);
      continue;
    }
    switch (ReadKeyCode()) {
      case KeyEnter:
        EditItem(Editor.CurrentField, false);
        break;
      case KeyEsc:
        AbortBox();
        break;
      case KeyF1:
        WinGotoXY(1, 1);
        Con << IntToText(Editor.CurrentField);
        EditItem(Editor.CurrentField, true);
        break;
      case KeyF10:
        SaveAndExit();
        break;
      case KeyPgUp:
        ShowPage(static_cast<int16_t>(PageView.CurrentPage - 1));
        break;
      case KeyPgDn:
        ShowPage(static_cast<int16_t>(PageView.CurrentPage + 1));
        break;
      default:
        ExtraKey(k);
        break;
    }
  }
}

void SaveAndExit() {
  // Set once the sysop has been told that the file changed on disk: the next F10 saves anyway.
  // Once the file is back as loaded, that leave lapses. Untold, the save checks for itself.
  static bool toldOfChanges = false;
  if (toldOfChanges && !StringsChangedOnDisk()) toldOfChanges = false;
  std::string message;
  SaveOutcome outcome = SaveStringsRecord(toldOfChanges, message);
  if (outcome == SaveOutcome::Saved) ExitEditor();
  // Nothing was lost: every edit is still in memory, so the sysop can fix the
  // cause and save again, or leave with Esc.
  if (outcome == SaveOutcome::Failed) {
    MessageAndWait("Error saving STRINGS.DAT*  ");
  } else {
    if (outcome == SaveOutcome::Changed) {
      toldOfChanges = true;
      message = "STRINGS.DAT changed on disk since it was loaded* F10: save anyway, ESC: exit";
    }
    // Within the row: a message reaching the last inner column would scroll the window.
    if (message.size() > 77) message.resize(77);
    SelectWindow(Editor.StatusWindow);
    WinGotoXY(1, 2);
    SetAttr(AttrDarkGrey);
    Con << message;
    WinClearEol();
    SelectWindow(Editor.MainWindow);
    return;
  }
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 2);
  WinClearEol();
  SelectWindow(Editor.MainWindow);
}

void AbortBox() {
  OpenWindow(Editor.BoxWindow, 18, 10, 50, 14, AttrDarkGrey, AttrBlack);
  SetAttr(AttrWhite);
  WinGotoXY(3, 1);
  Con << "   Abort Configuration";
  bool yes = false;
  KeyCode k;
  do {
    WinGotoXY(3, 3);
    SetAttr(yes ? AttrWhiteOnCyan : AttrLightGrey);
    Con << " Yes ";
    WinGotoXY(25, 3);
    SetAttr(yes ? AttrLightGrey : AttrWhiteOnCyan);
    Con << " No ";
    k = ReadKeyCode();
    if (k == KeyRight || k == KeyNoChar2 || k == 'n' || k == 'N') yes = false;
    if (k == KeyLeft || k == KeyNoChar1 || k == 'y' || k == 'Y') yes = true;
  } while (k != KeyEsc && k != KeyEnter);
  CloseWindow();
  SelectWindow(Editor.MainWindow);
  if (yes) ExitEditor();
}

void ExitEditor() {
  SelectWindow(Editor.StatusWindow);
  CloseWindow();
  SelectWindow(Editor.MainWindow);
  CloseWindow();
  SetColourTextMode();
  WinGotoXY(1, 1);
  Con << "xR/QB!" << LineEnd;
  Halt(ExitOk);
}
