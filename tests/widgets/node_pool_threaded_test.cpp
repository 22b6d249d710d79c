// Children lists built and torn down on several threads at once share the node storage
// without losing a node or handing one out twice.

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "widgets/Widget.h"
#include "widgets/WidgetContainer.h"

namespace Wexo {
namespace {

TEST(NodePoolThreadedTest, ListsOnSeveralThreadsKeepTheirOwnNodes) {
  constexpr std::size_t kThreads = 4;
  std::vector<Widget> marks(kThreads);
  const std::size_t before = NodePool::LiveBlocks();
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&marks, &wrong, t] {
      for (int round = 0; round < 20; ++round) {
        WidgetContainer::ChildList list;
        for (int i = 0; i < 500; ++i) list.push_back(&marks[t]);
        // Every second node goes back while the other threads take theirs.
        for (auto it = list.begin(); it != list.end();) {
          it = list.erase(it);
          if (it != list.end()) ++it;
        }
        if (list.size() != 250) ++wrong[t];
        for (Widget* w : list) {
          if (w != &marks[t]) ++wrong[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  EXPECT_EQ(NodePool::LiveBlocks(), before);
}

}  // namespace
}  // namespace Wexo
