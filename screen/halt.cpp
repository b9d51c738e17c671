// The end of the process.
#include "screen/halt.h"

#include <cstdlib>

#include "screen/terminal.h"

HaltHookFn HaltHook = nullptr;

void Halt(int code) {
  if (HaltHook != nullptr) HaltHook(code);
  TermFinish();
  std::exit(code);
}
