/*
 * Gives a resource test its own temporary folder as the working directory, so relative paths
 * passed to Put and Get land inside it, and builds pak images in memory. SetUp keeps the previous
 * directory, and TearDown goes back to it before removing the folder. Entries from PakItem go to
 * PlainPak, whose image Scrambled can then pass through the scrambler, working on its own copy.
 */
#include "tests/support/resources/PakFixtures.h"

#include <stdlib.h>

#include <fstream>

namespace Wexo::testing {

namespace fs = std::filesystem;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void ResourceFolderTest::SetUp() {
  previous_ = fs::current_path();
  // mkdtemp replaces the X characters in this buffer in place, so root_ can take the name only
  // after the call.
  std::string pattern = (fs::temp_directory_path() / "wexo-res-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  fs::current_path(root_);
}

void ResourceFolderTest::TearDown() {
  fs::current_path(previous_);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void ResourceFolderTest::Put(const fs::path& path, const Bytes& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ResourceFolderTest::Put(const fs::path& path, const std::string& text) {
  Put(path, ToBytes(text));
}

Bytes ResourceFolderTest::Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

PakWriterEntry PakItem(const std::string& name, const Bytes& data) {
  PakWriterEntry entry;
  entry.name = name;
  entry.data = data;
  // A fixed time keeps the entries the same from run to run.
  entry.fileTime = {0x12345678u, 0x01D00000u};
  return entry;
}

PakWriterEntry PakItem(const std::string& name, const std::string& text) {
  return PakItem(name, ToBytes(text));
}

Bytes PlainPak(const std::vector<PakWriterEntry>& entries) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(BuildPakImage(entries, image, &error)) << error;
  return image;
}

Bytes Scrambled(Bytes plain) {
  ScramblePakBytes(plain);
  return plain;
}

}  // namespace Wexo::testing
