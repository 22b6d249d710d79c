// What reading and writing demos may allocate: reading a file, hostile or not, takes no more
// memory than the file's own size asks for, and however many records its stream holds; writing
// records only grows the stream.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/DemoRecorder.h"
#include "platform/w32/user.h"
#include "tests/support/CountingNew.h"
#include "tests/support/DemoFixtures.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::DemoFileLayout;
using wexo_test::DemoStreamBuilder;

struct Counted {
  long allocations;
  long long bytes;
};

template <typename Work>
Counted Count(Work work) {
  const long allocations = wexo_test::HeapAllocations();
  const long long bytes = wexo_test::HeapBytes();
  work();
  return {wexo_test::HeapAllocations() - allocations, wexo_test::HeapBytes() - bytes};
}

struct Player {
  Player() {
    auto link = std::make_unique<Wexo::DemoRecorder>(*app);
    recorder = link.get();
    app->SetDemoLink(std::move(link));
    app->versionText = "1.0";
    app->playingDemo = true;
  }
  ~Player() { app->loaderFinished = true; }
  std::unique_ptr<wexo_test::TestApp> app = std::make_unique<wexo_test::TestApp>();
  Wexo::DemoRecorder* recorder = nullptr;
};

// A valid file of `records` key-downs, one per update.
std::vector<std::uint8_t> KeyFile(int records) {
  DemoStreamBuilder stream;
  stream.Header(0, false, 9);
  for (int i = 0; i < records; ++i) stream.Header(1, false, 3).Bits(0x41, 8);
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  layout.markers = {{"start", 1}};
  layout.markerCount = 1;
  layout.stream = stream.Take();
  return wexo_test::BuildDemoFileBytes(layout);
}

TEST(DemoAllocations, ReadingAFileTakesWhatItsSizeAsksForAndNoMore) {
  wexo_test::AppSandbox sandbox;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files =
      wexo_test::InvalidDemoFiles("1.0");
  for (auto& file : wexo_test::CutDemoFiles("1.0")) files.push_back(std::move(file));
  files.emplace_back("few records", KeyFile(10));
  files.emplace_back("many records", KeyFile(20000));
  std::vector<long> validAllocations;
  for (const auto& file : files) {
    SCOPED_TRACE(file.first);
    const std::vector<std::uint8_t>& bytes = file.second;
    Player player;
    std::string error;
    bool read = false;
    const Counted counted =
        Count([&] { read = player.recorder->ParseDemoFile(bytes.data(), bytes.size(), error); });
    // A copy of the stream grown by doubling (every step counted), and the header's texts: in
    // proportion to the file, never to a length the file claims.
    EXPECT_LE(counted.bytes, 4 * static_cast<long long>(bytes.size()) + 4096);
    if (read) validAllocations.push_back(counted.allocations);
  }
  // The walk over the records allocates nothing of its own.
  ASSERT_GE(validAllocations.size(), 2u);
  EXPECT_LE(validAllocations.back(), validAllocations[validAllocations.size() - 2] + 20);
}

TEST(DemoAllocations, RecordsOnlyGrowTheStream) {
  wexo_test::AppSandbox sandbox;
  Player writer;
  writer.app->playingDemo = false;
  writer.app->recording = true;
  w32::MSG key = {};
  key.message = w32::WM_KEYDOWN;
  key.wParam = 0x41;
  const Counted counted = Count([&] {
    for (int i = 0; i < 20000; ++i) {
      writer.app->updateCount = i * 3;
      writer.recorder->RecordMessage(key);
      writer.recorder->RecordStore(i % 2 == 0);
    }
  });
  // Doubling growth: a handful of allocations for hundreds of kilobits.
  EXPECT_LE(counted.allocations, 40);
  EXPECT_GT(writer.recorder->BuildDemoFile().size(), 20000u * 2) << "the records were written";
  writer.app->recording = false;
}

}  // namespace
