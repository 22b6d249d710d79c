// An idle loop allocates nothing: once the first cycle has run, a thousand idle steps make no
// heap allocation.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "tests/support/app/AppTestKit.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

TEST(IdleLoop, AThousandIdleStepsAllocateNothing) {
  wexo_test::AppSandbox sandbox;
  // The plain application: the test doubles write down what they see, which allocates.
  auto app = std::make_unique<Wexo::WexoAppBase>();
  app->loadCompleted = true;
  app->SetWidgetManager(std::make_unique<Wexo::StandInWidgetManager>());
  wexo_test::AttachMainWindow(*app);
  for (int i = 0; i < 20; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  gAllocations = 0;
  gCounting = true;
  for (int i = 0; i < 1000; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_GT(app->updateCount, 0) << "the steps did run the loop";
}

}  // namespace
