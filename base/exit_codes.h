// The one table of exit codes. The README and the manual page show it; a test holds them
// to this table.
#pragma once

// Every exit code the program ends with. The README and the manual page show this table.
// A process ended by a signal has the signal's status instead (the shell shows 128 + N).
enum ExitCode : int {
  ExitOk = 0,              // saved with F10, left with Yes; a command that did its work
  ExitFound = 1,           // diff: the prompts differ; check: errors found; import: errors in its text;
                           // merge: conflicts; resolve: quit before the last conflict; export --check:
                           // the file differs; set: the value refused; --line: a command failed or
                           // changes were dropped
  ExitLimit = 1,           // a window or field limit ("Too many opened windows", "Invalid prompt", ...)
  ExitNoTerminal = 1,      // not on a terminal, or one that cannot be driven
  ExitUsage = 2,           // an unknown option or command, a missing argument
  BrokenRingExit = 2,      // a broken field ring (no message)
  ExitDefinitions = 3,     // VLM-STR.DAT missing, unreadable, too large, a bad type or item count
  ExitVersion = 4,         // STRINGS.DAT of another version (an empty or short one included)
  ExitNoStrings = 5,       // STRINGS.DAT cannot be opened
  ExitLocked = 6,          // another editor holds STRINGS.DAT
  ExitUnsafeLink = 7,      // a link on the way to STRINGS.DAT belongs to another user
  ExitFileError = 8,       // a command could not read or write a file it was given; resolve: no git work tree
  ExitNoBackup = 9,        // import, merge, set, resolve: STRINGS.BAK could not be written, nothing saved (--no-backup saves)
  KeysExhaustedExit = 99,  // tests only: the scripted keys ran out
  ExitInterrupted = 130,   // Ctrl+C while the editor could not be shown
  HeapOverflowExit = 203,  // a heap block cannot be had
};
