// The end of the process.
#include "base/halt.h"

#include <cstdlib>

void (*HaltHook)(int code) = nullptr;
void (*HaltFinish)() = nullptr;

void Halt(int code) {
  if (HaltHook != nullptr) HaltHook(code);
  if (HaltFinish != nullptr) HaltFinish();
  std::exit(code);
}
