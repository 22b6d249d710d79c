/*
 * Serialises demo files into byte vectors. The stream builder packs records bit by bit, the layout
 * struct holds the header values with overrides that let a length, count or size disagree with the
 * data, and BuildDemoFileBytes writes them out in file order. The two case lists start from a
 * fresh base layout, bend a field or the stream, and pair the bytes with a name.
 */
#include "tests/support/DemoFixtures.h"

namespace wexo_test {

DemoStreamBuilder& DemoStreamBuilder::Bits(std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i, ++bit_) {
    // bit_ counts from the start of the stream, so a multiple of 8 means that the last byte is
    // full. The zero byte added here is what keeps back() valid below. Header(1, false, 9) fills
    // ten bits and gives 0x21 0x01.
    if (bit_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1u) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << (bit_ % 8)));
  }
  return *this;
}

DemoStreamBuilder& DemoStreamBuilder::Bytes(const std::string& bytes) {
  // There is no alignment first: after a 10-bit record header each character straddles two bytes
  // of the stream.
  for (char c : bytes) Bits(static_cast<std::uint8_t>(c), 8);
  return *this;
}

DemoStreamBuilder& DemoStreamBuilder::Header(int delta, bool shortForm, int kind) {
  Bits(static_cast<std::uint32_t>(delta), 4);
  Bits(shortForm ? 1 : 0, 1);
  return Bits(static_cast<std::uint32_t>(kind), shortForm ? 1 : 5);
}

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
  // Lowest byte first, so the default magic comes out as 78 EF BE 42. The width may be at most 4,
  // as the value has 32 bits.
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> BuildDemoFileBytes(const DemoFileLayout& layout) {
  std::vector<std::uint8_t> out;
  Put(out, layout.magic, 4);
  Put(out, layout.version, 4);
  Put(out, layout.seed, 4);
  const auto length = layout.productVersionLength >= 0
                          ? static_cast<std::uint32_t>(layout.productVersionLength)
                          : static_cast<std::uint32_t>(layout.productVersion.size());
  // Only the low 16 bits are written, whatever the size of the text inserted next.
  Put(out, length, 2);
  out.insert(out.end(), layout.productVersion.begin(), layout.productVersion.end());
  if (layout.version >= 2) {
    // Built apart because its size is written before it. Files below version 2 have no block, and
    // the total follows the product version directly.
    std::vector<std::uint8_t> block;
    Put(block, layout.markerCount, 4);
    for (const auto& [name, update] : layout.markers) {
      Put(block, static_cast<std::uint32_t>(name.size()), 2);
      block.insert(block.end(), name.begin(), name.end());
      Put(block, update, 4);
    }
    Put(out,
        layout.markerBlockSize >= 0 ? static_cast<std::uint32_t>(layout.markerBlockSize)
                                  : static_cast<std::uint32_t>(block.size()),
        4);
    out.insert(out.end(), block.begin(), block.end());
  }
  if (layout.writeTotal) Put(out, layout.totalUpdates, 4);
  out.insert(out.end(), layout.stream.begin(), layout.stream.end());
  return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> InvalidDemoFiles(
    const std::string& productVersion) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  auto base = [&] {
    DemoFileLayout layout;
    layout.productVersion = productVersion;
    layout.stream = DemoStreamBuilder().Header(1, false, 9).Take();
    return layout;
  };
  {
    DemoFileLayout layout = base();
    layout.magic = 0x42BEEF79;
    files.emplace_back("bad magic", BuildDemoFileBytes(layout));
  }
  {
    // The block size equals everything after it, total and stream included.
    DemoFileLayout layout = base();
    // The count (4), the total (4) and the two stream bytes make 10, while the block itself has
    // only 4.
    layout.markerBlockSize = 4 + 4 + static_cast<std::int64_t>(layout.stream.size());
    files.emplace_back("marker block as large as the rest", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    // The block size stays true at 4 + 3 * 7 = 25 bytes; only the count is wrong.
    layout.markerCount = 5;
    layout.markers = {{"a", 1}, {"b", 2}, {"c", 3}};
    files.emplace_back("count 5 with 3 markers", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    layout.markerCount = 0xFFFFFFFF;
    files.emplace_back("count 0xFFFFFFFF", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    layout.stream.clear();
    files.emplace_back("nothing after the total", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    layout.writeTotal = false;
    layout.stream.clear();
    files.emplace_back("no total", BuildDemoFileBytes(layout));
  }
  // The first three bytes of the default magic, too few for even that field.
  files.emplace_back("three bytes", std::vector<std::uint8_t>{0x78, 0xEF, 0xBE});
  return files;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CutDemoFiles(
    const std::string& productVersion) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  auto base = [&] {
    DemoFileLayout layout;
    layout.productVersion = productVersion;
    return layout;
  };
  {
    DemoFileLayout layout = base();
    // The length is followed by three bytes only. Header, length and text take 10 + 32 + 24 = 66
    // bits, so the stream has 9 bytes.
    layout.stream = DemoStreamBuilder().Header(0, false, 18).U32(0xFFFFFFFF).Bytes("abc").Take();
    files.emplace_back("data block of 0xFFFFFFFF bytes", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    layout.stream =
        DemoStreamBuilder().Header(0, false, 11).Bits(1, 1).U32(4).U32(1000).Bytes("ab").Take();
    files.emplace_back("registry value beyond the stream", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    // The last header is the end of the stream: no bits of its record's body follow, only the
    // padding of the fourth byte.
    layout.stream = DemoStreamBuilder().Header(0, false, 3).Bits(0x41, 8).Header(2, false, 0).Take();
    files.emplace_back("absolute move cut short", BuildDemoFileBytes(layout));
  }
  {
    DemoFileLayout layout = base();
    layout.stream = DemoStreamBuilder().Header(0, false, 17).U32(7).Bits(1, 8).U16(300).Take();
    files.emplace_back("HTTP content beyond the stream", BuildDemoFileBytes(layout));
  }
  return files;
}

}  // namespace wexo_test
