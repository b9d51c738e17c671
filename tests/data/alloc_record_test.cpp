// The record's allocation running out of memory: std::bad_alloc reaches the program's
// entry, which says so and ends with the heap code, instead of a silent end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "data/strings_file.h"

namespace {
bool FailNextAllocation = false;  // the next operator new of this test program fails
}  // namespace

// Replaces the program's operator new; every other test allocates as usual.
void* operator new(size_t n) {
  if (FailNextAllocation) {
    FailNextAllocation = false;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(AllocStringsRecord, NoMemoryIsAnExceptionForTheEntryToReport) {
  delete Strings;
  Strings = nullptr;
  FailNextAllocation = true;
  EXPECT_THROW(AllocStringsRecord(), std::bad_alloc);
  EXPECT_EQ(Strings, nullptr);
  FailNextAllocation = false;
  AllocStringsRecord();
  EXPECT_NE(Strings, nullptr);
}

}  // namespace
