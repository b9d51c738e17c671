// The window manager's own output file: the console output under the name the window
// manager gives it. Both deliver at the current window's cursor.
#pragma once
#include "screen/console.h"

extern ConsoleOut& WinOutput;
