// The pack writer copies each file in chunks: packing a tree never holds a whole file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/PakWriter.h"
#include "tests/support/CountingNew.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::Bytes;

class PakWriterAllocTest : public testing::ResourceFolderTest {};

TEST_F(PakWriterAllocTest, PackingAsksForFarLessThanTheFilesHold) {
  constexpr std::size_t kFileSize = 4u << 20;
  Put("in/one.bin", Bytes(kFileSize, 0x11));
  Put("in/two.bin", Bytes(kFileSize, 0x22));
  std::vector<PakWriterEntry> entries;
  std::string error;
  const long long before = wexo_test::HeapBytes();
  ASSERT_TRUE(CollectPakFolder("in", entries, &error)) << error;
  ASSERT_TRUE(WritePakFile("out.pak", entries, &error)) << error;
  EXPECT_LT(wexo_test::HeapBytes() - before, static_cast<long long>(kFileSize / 8));
  EXPECT_EQ(Get("out.pak").size(), 2 * kFileSize + 51);
}

}  // namespace
}  // namespace Wexo
