// A reload request in a program without any tunable constant. Its own process: the file table
// lives to the end of the process.

#include <gtest/gtest.h>

#include "platform/testing/faults_host.h"
#include "resources/ModVal.h"

namespace Wexo {
namespace {

TEST(ModValNoSiteTest, WarnsThatNothingWasParsed) {
  w32::testing::NullHostSession session;
  for (int request = 0; request < 2; ++request) {
    EXPECT_FALSE(ModVal::ReloadChangedSources());
    const auto boxes = session.Boxes();
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(request + 1));
    EXPECT_EQ(boxes.back().captionUtf8, "MODVAL WARNING!");
    EXPECT_EQ(boxes.back().textUtf8, "WARNING: No file changes detected.  Files parsed: \r\n  none");
  }
  // The program file's time was taken on the first request.
  EXPECT_GT(gModValReloadTime, 0);
  for (const auto& [path, file] : ModVal::GetEntryMap()) EXPECT_FALSE(file.used) << path;
}

}  // namespace
}  // namespace Wexo
