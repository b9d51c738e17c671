// The console output: characters straight into WindowWrite, numbers by std::to_chars.
#include "screen/console.h"

#include <charconv>

#include "screen/engine.h"
#include "screen/winout.h"

ConsoleOut Con;

void ConWrite(const char* chars, size_t n) {
  if (n) WindowWrite(chars, n);
}

void ConWriteInt(long long value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  ConWrite(buf, static_cast<size_t>(r.ptr - buf));
}
ConsoleOut& WinOutput = Con;
