/*
 * Each step runs only if the one before it succeeded, so undo's baseline is never taken from a
 * refused read.
 */
#include "data/session.h"

#include "data/changes.h"
#include "data/strings_store.h"
#include "data/undo.h"

BoardSession OpenBoardSession(bool create) {
  BoardSession session{LockStrings(), false};
  if (!session.Read.Ok()) return session;
  session.ReadTried = true;
  session.Read = OpenSessionStrings(create);
  if (!session.Read.Ok()) return session;
  RememberLoadedPrompts();
  ResetUndo();
  return session;
}
