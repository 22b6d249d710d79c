#pragma once
// Counts every heap allocation of a test program, so a test can tell whether a piece of code
// allocated. It replaces the global allocation functions: include it in exactly one source
// file of the program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace wexo_test {

inline std::atomic<long> gHeapAllocations{0};
inline std::atomic<long long> gHeapBytes{0};

// Allocations and bytes asked for so far; a test compares the counts before and after the code
// it watches.
inline long HeapAllocations() { return gHeapAllocations.load(); }
inline long long HeapBytes() { return gHeapBytes.load(); }

inline void CountHeapAllocation(std::size_t size) {
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  gHeapBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
}

}  // namespace wexo_test

// Every replacement stays out of line: once inlined, the optimiser pairs malloc and free with
// the operators around them and reports mismatches that are not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
  wexo_test::CountHeapAllocation(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  wexo_test::CountHeapAllocation(size);
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Blocks the run-time library allocated before these replacements were bound may come back
// through them; under the address sanitizer that pairing is expected here.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
