// The one way the process ends: the last screen presented, the terminal given back.
#pragma once

#include "base/exit_codes.h"

// Calls HaltHook, then HaltFinish, then exits with code.
[[noreturn]] void Halt(int code);

// Tests replace the end of the process: the hook must not return (it throws).
extern void (*HaltHook)(int code);
// What the end of the process does first: the terminal layer installs its finish (the final
// screen shown, the terminal given back as it was found) when it takes the terminal.
extern void (*HaltFinish)();
