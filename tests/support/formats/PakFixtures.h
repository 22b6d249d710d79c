#pragma once
// Shared set-up of the pack, XML and image tests: a temporary folder that is the current
// directory for one test, and pack bytes built with the pack writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/PakWriter.h"
#include "tests/support/ScratchFolder.h"

namespace Wexo::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);

class ResourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `bytes` to `path` (relative to the folder), creating its directories.
  static void Put(const std::filesystem::path& path, const Bytes& bytes);
  static void Put(const std::filesystem::path& path, const std::string& text);
  static Bytes Get(const std::filesystem::path& path);

  std::filesystem::path root_;

 private:
  std::optional<ScratchFolder> folder_;
};

// An entry with the given name and data (time 0x01D00000:0x12345678).
PakWriterEntry PakItem(const std::string& name, const Bytes& data);
PakWriterEntry PakItem(const std::string& name, const std::string& text);

// The plain (unscrambled) image of a pack; edit it to build broken packs, then Scrambled().
Bytes PlainPak(const std::vector<PakWriterEntry>& entries);
Bytes Scrambled(Bytes plain);

}  // namespace Wexo::testing
