// An idle loop allocates nothing: once the first cycle has run, a thousand idle steps make no
// heap allocation.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/CountingNew.h"
#include "tests/support/app/AppTestKit.h"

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
  const long before = wexo_test::HeapAllocations();
  for (int i = 0; i < 1000; ++i) {
    bool updated = false;
    app->AppStep(updated);
  }
  EXPECT_EQ(wexo_test::HeapAllocations() - before, 0);
  EXPECT_GT(app->updateCount, 0) << "the steps did run the loop";
}

}  // namespace
