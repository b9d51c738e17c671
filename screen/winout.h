// The text outputs that deliver into the current window: std::cout and WinOutput.
#pragma once
#include <ostream>

// A line end on the console is CR then LF, two separate characters for the engine.
// Write `<< LineEnd`, never std::endl.
inline constexpr const char* LineEnd = "\r\n";

// The window manager's own output file (128-character buffer, flushed per statement).
extern std::ostream& WinOutput;

// Give std::cout a 128-character buffer that delivers to WindowWrite, flushed
// after every output statement. Called by InitWindows.
void RouteStandardOutput();
