#include "widgets/NodePool.h"

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define WEXO_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WEXO_POOL_ASAN 1
#endif
#endif

#if defined(WEXO_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace Wexo::NodePool {

namespace {

constexpr std::size_t kChunkSize = 4096;
constexpr std::size_t kChunkAlign = 64;
// The first block of a chunk links the chunks together, so that they stay reachable.
constexpr std::size_t kBlocksPerChunk = kChunkSize / kBlockSize - 1;

struct FreeBlock {
  FreeBlock* mNext;
};

struct Chunk {
  Chunk* mPrevious;
};

// Free blocks are poisoned so that a node used after its list let go of it is still caught by
// the address checker; the link inside a free block is read only after unpoisoning it.
void Poison(void* p, std::size_t size) {
#if defined(WEXO_POOL_ASAN)
  __asan_poison_memory_region(p, size);
#else
  (void)p;
  (void)size;
#endif
}

void Unpoison(void* p, std::size_t size) {
#if defined(WEXO_POOL_ASAN)
  __asan_unpoison_memory_region(p, size);
#else
  (void)p;
  (void)size;
#endif
}

// Chunks are never given back: lists may outlive any static owner (widgets with static
// storage are torn down in an order we do not control), and the pool only grows to the
// largest number of children that ever lived at once.
std::mutex gLock;
Chunk* gChunks = nullptr;
FreeBlock* gFree = nullptr;
std::size_t gLive = 0;

void Grow() {
  auto* bytes = static_cast<unsigned char*>(::operator new(kChunkSize, std::align_val_t{kChunkAlign}));
  auto* chunk = reinterpret_cast<Chunk*>(bytes);
  chunk->mPrevious = gChunks;
  gChunks = chunk;
  // Threaded front to back so that lists built in one go get consecutive blocks.
  for (std::size_t i = kBlocksPerChunk; i > 0; --i) {
    auto* block = reinterpret_cast<FreeBlock*>(bytes + i * kBlockSize);
    block->mNext = gFree;
    gFree = block;
  }
  Poison(bytes + kBlockSize, kBlocksPerChunk * kBlockSize);
}

}  // namespace

void* Allocate() {
  std::lock_guard<std::mutex> lock(gLock);
  if (gFree == nullptr) Grow();
  FreeBlock* block = gFree;
  Unpoison(block, kBlockSize);
  gFree = block->mNext;
  ++gLive;
  return block;
}

void Free(void* p) noexcept {
  if (p == nullptr) return;
  std::lock_guard<std::mutex> lock(gLock);
  auto* block = static_cast<FreeBlock*>(p);
  block->mNext = gFree;
  gFree = block;
  --gLive;
  Poison(block, kBlockSize);
}

std::size_t LiveBlocks() {
  std::lock_guard<std::mutex> lock(gLock);
  return gLive;
}

}  // namespace Wexo::NodePool
