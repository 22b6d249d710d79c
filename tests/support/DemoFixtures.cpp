#include "tests/support/DemoFixtures.h"

namespace wexo_test {

DemoStreamBuilder& DemoStreamBuilder::Bits(std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i, ++bit_) {
    if (bit_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1u) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << (bit_ % 8)));
  }
  return *this;
}

DemoStreamBuilder& DemoStreamBuilder::Bytes(const std::string& bytes) {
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
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> BuildDemoFileBytes(const DemoFileSpec& spec) {
  std::vector<std::uint8_t> out;
  Put(out, spec.magic, 4);
  Put(out, spec.version, 4);
  Put(out, spec.seed, 4);
  const auto length = spec.productVersionLength >= 0
                          ? static_cast<std::uint32_t>(spec.productVersionLength)
                          : static_cast<std::uint32_t>(spec.productVersion.size());
  Put(out, length, 2);
  out.insert(out.end(), spec.productVersion.begin(), spec.productVersion.end());
  if (spec.version >= 2) {
    std::vector<std::uint8_t> block;
    Put(block, spec.markerCount, 4);
    for (const auto& [name, update] : spec.markers) {
      Put(block, static_cast<std::uint32_t>(name.size()), 2);
      block.insert(block.end(), name.begin(), name.end());
      Put(block, update, 4);
    }
    Put(out,
        spec.markerBlockSize >= 0 ? static_cast<std::uint32_t>(spec.markerBlockSize)
                                  : static_cast<std::uint32_t>(block.size()),
        4);
    out.insert(out.end(), block.begin(), block.end());
  }
  if (spec.writeTotal) Put(out, spec.totalUpdates, 4);
  out.insert(out.end(), spec.stream.begin(), spec.stream.end());
  return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> InvalidDemoFiles(
    const std::string& productVersion) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  auto base = [&] {
    DemoFileSpec spec;
    spec.productVersion = productVersion;
    spec.stream = DemoStreamBuilder().Header(1, false, 9).Take();
    return spec;
  };
  {
    DemoFileSpec spec = base();
    spec.magic = 0x42BEEF79;
    files.emplace_back("bad magic", BuildDemoFileBytes(spec));
  }
  {
    // The block size equals everything after it, total and stream included.
    DemoFileSpec spec = base();
    spec.markerBlockSize = 4 + 4 + static_cast<std::int64_t>(spec.stream.size());
    files.emplace_back("marker block as large as the rest", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.markerCount = 5;
    spec.markers = {{"a", 1}, {"b", 2}, {"c", 3}};
    files.emplace_back("count 5 with 3 markers", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.markerCount = 0xFFFFFFFF;
    files.emplace_back("count 0xFFFFFFFF", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.stream.clear();
    files.emplace_back("nothing after the total", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.writeTotal = false;
    spec.stream.clear();
    files.emplace_back("no total", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.stream = DemoStreamBuilder().Header(0, false, 18).U32(0xFFFFFFFF).Bytes("abc").Take();
    files.emplace_back("data block of 0xFFFFFFFF bytes", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.stream =
        DemoStreamBuilder().Header(0, false, 11).Bits(1, 1).U32(4).U32(1000).Bytes("ab").Take();
    files.emplace_back("registry value beyond the stream", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.stream = DemoStreamBuilder().Header(0, false, 3).Bits(0x41, 8).Header(2, false, 0).Take();
    files.emplace_back("absolute move cut short", BuildDemoFileBytes(spec));
  }
  {
    DemoFileSpec spec = base();
    spec.stream = DemoStreamBuilder().Header(0, false, 17).U32(7).Bits(1, 8).U16(300).Take();
    files.emplace_back("HTTP content beyond the stream", BuildDemoFileBytes(spec));
  }
  files.emplace_back("three bytes", std::vector<std::uint8_t>{0x78, 0xEF, 0xBE});
  return files;
}

}  // namespace wexo_test
