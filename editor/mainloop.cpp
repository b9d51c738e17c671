// The main key loop, the abort question and the end of the run.
#include "screen/console.h"

#include "base/halt.h"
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
#include "screen/fieldview.h"
#include "screen/engine.h"
#include "screen/windows.h"
#include "screen/winout.h"

namespace {

void EditFromEmpty() { EditItem(Editor.CurrentField, false); }

// F1 writes the field number at the start of the row above the items first.
void EditNumbered() {
  WinGotoXY(1, 1);
  Con << IntToText(Editor.CurrentField);
  EditItem(Editor.CurrentField, true);
}

// A printable key: the edit from the present text takes it as the first character typed.
void EditTyped() { EditItem(Editor.CurrentField, true); }

void PreviousPage() { ShowPage(static_cast<int16_t>(PageView.CurrentPage - 1)); }

void NextPage() { ShowPage(static_cast<int16_t>(PageView.CurrentPage + 1)); }

// The box keys act on the item under the highlight: without one they do nothing.
void Default() {
  if (int16_t n = HighlightedItem()) DefaultBox(n);
}
void Find() {
  if (int16_t n = HighlightedItem()) FindBox(n);
}
void Changed() {
  if (HighlightedItem()) ChangedBox();
}
void WholePrompt() {
  if (int16_t n = HighlightedItem()) WholePromptBox(n);
}
void KeysAndCodes() {
  if (HighlightedItem()) KeysBox();
}
void UndoChange() {
  if (HighlightedItem()) UndoOnPage();
}
void RedoChange() {
  if (HighlightedItem()) RedoOnPage();
}

// The key bar's keys first, in its order. The keys box names the arrow keys by their glyphs
// (code page 437: up, down, left, right).
constexpr ListKey ListKeyTable[] = {
    {KeyF1, EditNumbered, "F1: edit  ", 3, "F1,", "edit the text"},
    {KeyF10, SaveAndExit, "F10: save  ", 5, "F10", "save and leave"},
    {KeyPgUp, PreviousPage, "PGUP: prev page ", 4, "PgUp", "turn the page"},
    {KeyPgDn, NextPage, "PGDN: next page  ", 4, "PgDn", {}},
    {KeyEsc, AbortBox, "ESC: exit", 6, "Esc", "leave without saving", FieldMove::Away},
    {' ', EditTyped, {}, 3, "or a letter", {}, FieldMove::Stay, '~', true},
    {KeyUp, nullptr, {}, 1, "\x18", "move", FieldMove::Prev},
    {KeyDown, nullptr, {}, 1, "\x19", {}, FieldMove::Next},
    {KeyLeft, nullptr, {}, 1, "\x1B", {}, FieldMove::Prev},
    {KeyRight, nullptr, {}, 1, "\x1A", {}, FieldMove::Next},
    {KeyHome, nullptr, {}, 1, "Home", {}, FieldMove::First},
    {KeyEnd, nullptr, {}, 1, "End", {}, FieldMove::Last},
    {KeyEnter, EditFromEmpty, {}, 2, "Enter", "edit from an empty line"},
    {DefaultKey, Default, {}, 7, "F2", "default, put it back"},
    {FindKey, Find, {}, 8, "F3", "find a text or number"},
    {ChangedKey, Changed, {}, 9, "F4", "what changed"},
    {WholeKey, WholePrompt, {}, 10, "F5", "the whole prompt"},
    {ReferenceKey, KeysAndCodes, {}, 11, "F9", "these keys and codes"},
    {UndoKey, UndoChange, {}, 12, "Ctrl+Z", "undo"},
    {RedoKey, RedoChange, {}, 12, "Ctrl+Y", "redo"},
};

}  // namespace

constexpr std::span<const ListKey> ListKeys{ListKeyTable};

const ListKey* FindListKey(KeyCode k) {
  for (const ListKey& key : ListKeys)
    if (k == key.Key || (key.LastKey != 0 && k >= key.Key && k <= key.LastKey)) return &key;
  return nullptr;
}

int16_t HighlightedItem() {
  return Editor.CurrentField == 0 ? 0 : static_cast<int16_t>(PageView.FirstItem + Editor.CurrentField - 1);
}

void MainLoop() {
  for (;;) {
    // The highlight shows while the key is awaited; the key is still waiting.
    const ListKey* key = FindListKey(RunFieldList(PageView.PageFields));
    Editor.CurrentField = MoveHighlight(PageView.PageFields, key != nullptr ? key->Move : FieldMove::Stay);
    ClearNotice();
    SelectWindow(Editor.StatusWindow);
    WinGotoXY(1, 1);
    WinClearEol();
    SetAttr(AttrLightGrey);
    if (Editor.CurrentField != 0)
      WriteHelpLine(ItemTable[PageView.FirstItem + Editor.CurrentField - 1].Help.View());
    SelectWindow(Editor.MainWindow);

    // Taken, but for a typed key: the edit takes that one as its first character.
    if (key == nullptr || !key->Typed) ReadKeyCode();
    if (key != nullptr && key->Action != nullptr) key->Action();
  }
}

namespace {

// The columns of the message row a text may fill: one reaching the row's last inner column,
// the 78th, would scroll the window.
constexpr size_t MessageRowWidth = 77;
// "Press any key..." after a message that waits.
constexpr size_t PressAnyKeyWidth = 16;

// The message row's text: head, the cause and tail, the cause cut so that the whole stays
// within width columns.
std::string Fitted(std::string_view head, std::string_view cause, std::string_view tail,
                   size_t width = MessageRowWidth) {
  const size_t room = width > head.size() + tail.size() ? width - head.size() - tail.size() : 0;
  std::string text(head);
  text.append(cause.substr(0, room));
  text.append(tail);
  if (text.size() > width) text.resize(width);
  return text;
}

}  // namespace

void SaveAndExit() {
  // Set once the sysop has been told that the file changed on disk: the next F10 saves anyway.
  // Once the file is back as loaded, that leave lapses. Untold, the save checks for itself.
  static bool toldOfChanges = false;
  // The session in which the sysop was told that STRINGS.BAK cannot be written: from then
  // on F10 saves without it.
  static unsigned toldOfNoBackupIn = 0;
  if (toldOfChanges && !StringsChangedOnDisk()) toldOfChanges = false;
  const bool toldOfNoBackup = toldOfNoBackupIn != 0 && toldOfNoBackupIn == StringsSessionNumber();
  std::string message;
  SaveOutcome outcome = SaveStringsRecord(toldOfChanges, message, toldOfNoBackup);
  if (outcome == SaveOutcome::Saved) ExitEditor();
  // Nothing was lost: every edit is still in memory, so the sysop can fix the
  // cause and save again, or leave with Esc.
  if (outcome == SaveOutcome::Failed) {
    // The cause in the system's words, then "Press any key...".
    const std::string_view head = "Error saving STRINGS.DAT*  ";
    MessageAndWait(SaveCause().empty() ? std::string(head)
                                       : Fitted(head, SaveCause(), "*  ", MessageRowWidth - PressAnyKeyWidth));
  } else {
    if (outcome == SaveOutcome::Changed) {
      toldOfChanges = true;
      message = std::string(ChangedOnDiskText) + "* F10: save anyway, ESC: exit";
    }
    if (outcome == SaveOutcome::NoBackup) {
      toldOfNoBackupIn = StringsSessionNumber();
      message = Fitted("No backup, STRINGS.BAK: ", SaveCause(), "* F10: save anyway, ESC: exit");
    }
    if (message.size() > MessageRowWidth) message.resize(MessageRowWidth);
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
