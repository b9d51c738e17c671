// The line mode: an editing session of STRINGS.DAT on standard input and output, one
// command a line and plain text answers, for screen readers, dumb terminals and scripts.
#pragma once

// Runs the session in the current directory until quit or the end of the input; answers
// the exit code: 0 when every command succeeded, 1 when any failed or changes were dropped,
// or the code of a refusal at the start.
int RunLineMode();
