#pragma once
// Storage for the nodes of the children lists. The update walk and the hit test follow the
// list links of every node each tick; taken one by one from the heap, those nodes end up
// between the widgets, one cache line each. Here they come from page-sized chunks, two to a
// cache line, so a walk over a list touches few lines and the next link is usually at hand.

#include <cstddef>
#include <memory>

namespace Wexo {

namespace NodePool {

constexpr std::size_t kBlockSize = 32;

// One block of kBlockSize bytes, aligned to kBlockSize. Throws std::bad_alloc when no memory
// is left. Safe to call from any thread.
void* Allocate();
void Free(void* block) noexcept;
// Blocks handed out and not yet freed.
std::size_t LiveBlocks();

}  // namespace NodePool

// An allocator for node-based containers whose single-element allocations fit a pool block.
// All instances share the one pool, so they compare equal and lists may splice between
// each other.
template <class T>
class PooledAllocator {
 public:
  using value_type = T;

  PooledAllocator() noexcept = default;
  template <class U>
  PooledAllocator(const PooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (FitsBlock(n)) return static_cast<T*>(NodePool::Allocate());
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (FitsBlock(n)) {
      NodePool::Free(p);
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  template <class U>
  bool operator==(const PooledAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr bool FitsBlock(std::size_t n) {
    return n == 1 && sizeof(T) <= NodePool::kBlockSize && alignof(T) <= NodePool::kBlockSize;
  }
};

}  // namespace Wexo
