// The line mode's commands on the session: undo and redo, save, quit.
#include <string>

#include "data/strings_store.h"
#include "data/undo.h"
#include "line/linecommands.h"
#include "line/linesession.h"

bool LineUndo(bool redo) {
  const int16_t n = redo ? RedoSlotChange() : UndoSlotChange();
  if (n == 0) {
    Say(redo ? "Nothing to redo" : "Nothing to undo");
    return true;
  }
  Say(std::string(redo ? "Redone: " : "Undone: ") + ItemLine(n));
  return true;
}

// The editor's F10 save: its lock, its changed-on-disk check, its backup. save! saves over a
// file that changed on disk, and without STRINGS.BAK once a save has said that it cannot be
// written (never unannounced).
bool LineSave(bool anyway) {
  std::string message;
  const SaveOutcome outcome = SaveStringsRecord(anyway, message, anyway && LineSession.ToldOfNoBackup);
  if (outcome == SaveOutcome::Saved) {
    LineSession.Saved = *Strings;
    Say(std::string("Saved ") + StringsFileName);
    return true;
  }
  for (char& c : message)
    if (c == '\n') c = ' ';
  if (outcome == SaveOutcome::Changed) return Fail(std::string(ChangedOnDiskText) + "; save! saves anyway");
  if (outcome == SaveOutcome::NoBackup) {
    LineSession.ToldOfNoBackup = true;
    return Fail("Not saved: " + Shown(message) + "; save! saves without it");
  }
  return Fail("Not saved: " + Shown(message));
}

bool LineQuit(bool anyway) {
  const int unsaved = UnsavedCount();
  const std::string changes = std::to_string(unsaved) + (unsaved == 1 ? " unsaved change" : " unsaved changes");
  if (unsaved > 0 && !anyway) {
    Say(changes + "; save saves, quit! leaves without saving");
    return true;
  }
  if (unsaved > 0) {
    Say(changes + " dropped");
    LineSession.AnyFailed = true;
  }
  LineSession.Quit = true;
  return true;
}
