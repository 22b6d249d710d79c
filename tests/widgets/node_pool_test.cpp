// The storage of the children lists: nodes go back when lists let go of them, lists splice
// into each other, and lists longer than one chunk stay whole.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "widgets/Widget.h"
#include "widgets/WidgetContainer.h"

namespace Wexo {
namespace {

TEST(NodePoolTest, ListsGiveBackEveryNodeAndSpliceBetweenEachOther) {
  std::vector<Widget> widgets(600);
  const std::size_t before = NodePool::LiveBlocks();
  {
    WidgetContainer::ChildList a;
    WidgetContainer::ChildList b;
    for (std::size_t i = 0; i < 400; ++i) a.push_back(&widgets[i]);
    for (std::size_t i = 400; i < 600; ++i) b.push_front(&widgets[i]);
    EXPECT_EQ(NodePool::LiveBlocks(), before + 600);

    // Every second node of a moves to the front of b, then a's first 100 are erased.
    for (auto it = a.begin(); it != a.end();) {
      auto next = std::next(it);
      b.splice(b.begin(), a, it);
      it = next == a.end() ? next : std::next(next);
    }
    a.erase(a.begin(), std::next(a.begin(), 100));
    EXPECT_EQ(NodePool::LiveBlocks(), before + 500);
    ASSERT_EQ(a.size(), 100u);
    ASSERT_EQ(b.size(), 400u);
    std::vector<Widget*> expectA;
    for (std::size_t i = 201; i < 400; i += 2) expectA.push_back(&widgets[i]);
    std::vector<Widget*> expectB;
    for (std::size_t i = 0; i < 200; ++i) expectB.push_back(&widgets[398 - 2 * i]);
    for (std::size_t i = 0; i < 200; ++i) expectB.push_back(&widgets[599 - i]);
    EXPECT_EQ(std::vector<Widget*>(a.begin(), a.end()), expectA);
    EXPECT_EQ(std::vector<Widget*>(b.begin(), b.end()), expectB);
  }
  EXPECT_EQ(NodePool::LiveBlocks(), before);

  // Blocks freed are used again before the pool grows.
  WidgetContainer::ChildList c(300, nullptr);
  EXPECT_EQ(NodePool::LiveBlocks(), before + 300);
  c.clear();
  EXPECT_EQ(NodePool::LiveBlocks(), before);
}

TEST(NodePoolTest, AllocationsLargerThanABlockBypassThePool) {
  const std::size_t before = NodePool::LiveBlocks();
  PooledAllocator<Widget*> pooled;
  Widget** one = pooled.allocate(1);
  Widget** many = pooled.allocate(16);
  for (int i = 0; i < 16; ++i) many[i] = nullptr;
  EXPECT_EQ(NodePool::LiveBlocks(), before + 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(one) % NodePool::kBlockSize, 0u);
  pooled.deallocate(many, 16);
  pooled.deallocate(one, 1);
  EXPECT_EQ(NodePool::LiveBlocks(), before);
}

}  // namespace
}  // namespace Wexo
