// The console: text written to it lands at the current window's cursor in its colour
// (through WindowWrite), wrapping and scrolling there. Write `Con << "text" << n << LineEnd`.
// A line read from it is typed there, in the line editor's field (input/lineeditor.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/pstring.h"

// A line end on the console is CR then LF, two separate characters for the engine.
inline constexpr std::string_view LineEnd = "\r\n";

// The console output; it keeps no state: every write is delivered at once.
struct ConsoleOut {};
extern ConsoleOut Con;

// Writes n code page 437 characters at the current window's cursor.
void ConWrite(const char* chars, size_t n);
// Writes a number in decimal, "-" in front when negative.
void ConWriteInt(long long value);

inline ConsoleOut& operator<<(ConsoleOut& c, std::string_view s) {
  ConWrite(s.data(), s.size());
  return c;
}
inline ConsoleOut& operator<<(ConsoleOut& c, const char* s) { return c << std::string_view(s); }
inline ConsoleOut& operator<<(ConsoleOut& c, const std::string& s) { return c << std::string_view(s); }
inline ConsoleOut& operator<<(ConsoleOut& c, char ch) {
  ConWrite(&ch, 1);
  return c;
}
template <size_t Cap>
ConsoleOut& operator<<(ConsoleOut& c, const PString<Cap>& s) {
  return c << s.View();
}
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
ConsoleOut& operator<<(ConsoleOut& c, T n) {
  ConWriteInt(static_cast<long long>(n));
  return c;
}

// Reads one line from the console: the line editor's field, at the window cursor unless a
// span is set, takes keys until Enter, drawn in the window's input colour whenever no key is
// waiting. The line's characters, cut to capacity; the window and its cursor as they were.
std::string ReadConsoleLine(size_t capacity);

// Redraws of the field since start-up (a burst of waiting keys is taken with one).
extern uint32_t LineRedrawCount;
// Where the last finished read left its cursor and scroll (1-based positions in the line).
struct LineEditOutcome {
  int16_t Cursor;
  int16_t Scroll;
};
extern LineEditOutcome LastLineOutcome;
