/*
 * Gives each test its own scratch folder and builds pack images in memory. Entries from PakItem go
 * through PlainPak, and Scrambled is applied last, after any edits to the plain bytes.
 */
#include "tests/support/formats/PakFixtures.h"



namespace Wexo::testing {

namespace fs = std::filesystem;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void ResourceFolderTest::SetUp() {
  // Created here and reset in TearDown, so the folder's life matches one test's and relative paths
  // in Put and Get resolve inside it.
  folder_.emplace("wexo-res");
  root_ = folder_->Path();
}

void ResourceFolderTest::TearDown() { folder_.reset(); }

void ResourceFolderTest::Put(const fs::path& path, const Bytes& bytes) { WriteFileBytes(path, bytes); }

void ResourceFolderTest::Put(const fs::path& path, const std::string& text) {
  WriteFileBytes(path, text);
}

Bytes ResourceFolderTest::Get(const fs::path& path) { return ReadFileBytes(path); }

PakWriterEntry PakItem(const std::string& name, const Bytes& data) {
  PakWriterEntry entry;
  entry.name = name;
  entry.data = data;
  // A fixed time keeps the built bytes the same on every run.
  entry.fileTime = {0x12345678u, 0x01D00000u};
  return entry;
}

PakWriterEntry PakItem(const std::string& name, const std::string& text) {
  return PakItem(name, ToBytes(text));
}

Bytes PlainPak(const std::vector<PakWriterEntry>& entries) {
  Bytes image;
  std::string error;
  // A failed build marks the test failed but does not stop it; the caller still receives whatever
  // image holds.
  EXPECT_TRUE(BuildPakImage(entries, image, &error)) << error;
  return image;
}

// Takes its argument by value, so the caller's plain bytes stay as they were.
Bytes Scrambled(Bytes plain) {
  ScramblePakBytes(plain);
  return plain;
}

}  // namespace Wexo::testing
