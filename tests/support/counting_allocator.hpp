// Counts every heap allocation of a test program, for tests that a piece of work
// allocates nothing. It replaces the program's global allocator, so include it in
// one test file per test program only. AddressSanitizer replaces the allocator
// too (and Mesa's LLVM mixes the variants), so under it nothing is counted and
// PS_COUNT_ALLOCATIONS is 0: tests then skip their count.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PS_COUNT_ALLOCATIONS 0
#else
#define PS_COUNT_ALLOCATIONS 1
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
