#pragma once
// Demo files built byte by byte: a header of any field values and a record stream written bit
// by bit, for hostile files that no writer of ours would produce and for fuzz seeds.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wexo_test {

// Bits least significant first, then whole bytes at the current bit position.
class DemoStreamBuilder {
 public:
  DemoStreamBuilder& Bits(std::uint32_t value, int count);
  DemoStreamBuilder& U16(std::uint16_t value) { return Bits(value, 16); }
  DemoStreamBuilder& U32(std::uint32_t value) { return Bits(value, 32); }
  DemoStreamBuilder& Bytes(const std::string& bytes);
  // A record header: delta, then the short (1-bit kind) or long (5-bit kind) form.
  DemoStreamBuilder& Header(int delta, bool shortForm, int kind);
  std::vector<std::uint8_t> Take() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int bit_ = 0;
};

struct DemoFileLayout {
  std::uint32_t magic = 0x42BEEF78;
  std::uint32_t version = 2;
  std::uint32_t seed = 1234;
  std::string productVersion;
  // Written as the length field instead of the text's own length when set.
  int productVersionLength = -1;
  std::uint32_t markerCount = 0;
  std::vector<std::pair<std::string, std::uint32_t>> markers;
  // Written as the block size instead of the block's own size when set.
  std::int64_t markerBlockSize = -1;
  bool writeTotal = true;
  std::uint32_t totalUpdates = 100;
  std::vector<std::uint8_t> stream;
};

std::vector<std::uint8_t> BuildDemoFileBytes(const DemoFileLayout& layout);

// Named hostile files for the given product version: each is refused as an invalid demo file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> InvalidDemoFiles(
    const std::string& productVersion);

// Named files whose last record runs past the end: each is read, and plays its whole records.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CutDemoFiles(
    const std::string& productVersion);

}  // namespace wexo_test
