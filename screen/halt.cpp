// The end of the process.
#include "screen/halt.h"

#include <cstdlib>

#include "screen/terminal.h"

void (*HaltHook)(int code) = nullptr;

void Halt(int code) {
  if (HaltHook != nullptr) HaltHook(code);
  TermFinish();
  std::exit(code);
}
