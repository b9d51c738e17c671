// A heap of limited size, linked into a second build of the program for the tests of
// running out of memory: operator new fails with std::bad_alloc when the bytes it has
// handed out and not yet taken back would pass the budget. Memory given back is available
// again, as under a real limit. The budget counts from the program's main (linked with
// --wrap=main), so what static objects took before does not count:
//   VLM_HEAP_BUDGET=N  N bytes beyond what main starts with
//   SIGURG             from then on, what is held then: the next call that needs more fails
#include <malloc.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> Held{0};              // bytes handed out and not given back
std::atomic<size_t> Budget{SIZE_MAX};     // what may be held

void HoldWhatIsHeld(int) { Budget = Held.load(); }

}  // namespace

extern "C" int __real_main(int argc, char** argv);

// The program's main, once the budget is set.
extern "C" int __wrap_main(int argc, char** argv) {
  if (const char* n = std::getenv("VLM_HEAP_BUDGET")) Budget = Held.load() + std::strtoull(n, nullptr, 10);
  ::signal(SIGURG, HoldWhatIsHeld);
  return __real_main(argc, argv);
}

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  const size_t size = malloc_usable_size(p);
  if (Held.load() + size > Budget.load()) {
    std::free(p);
    throw std::bad_alloc();
  }
  Held += size;
  return p;
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  Held -= malloc_usable_size(p);
  std::free(p);
}

void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
