// The one way the process ends: the last screen presented, the terminal given back.
#pragma once

#include "base/exit_codes.h"

// Shows the final screen, gives the terminal back as it was found and exits with code.
[[noreturn]] void Halt(int code);

// Tests replace the end of the process: the hook must not return (it throws).
extern void (*HaltHook)(int code);
