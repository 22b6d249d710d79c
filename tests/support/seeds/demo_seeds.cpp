// Seeds of the demo file reader: good files of every record kind and version, and the hostile
// files of the tests. The fuzz target plays files made for an empty product version.

#include "tests/support/DemoFixtures.h"
#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(demo_file) {
  using wexo_test::DemoStreamBuilder;
  DemoStreamBuilder stream;
  // The records follow one another in a single stream, so a wrong width in one of them shifts
  // everything behind it. Bits takes a value and its width in bits, and the value has to fit: 4091
  // is within the 4095 that 12 bits can hold. The 4 ahead of "body" and the 3 ahead of "abc" equal
  // the lengths of those texts.
  stream.Header(0, false, 23).Bits(1, 8).Bits(100, 8)
      .Header(1, false, 9)
      .Header(2, true, 0).Bits(5, 6).Bits(63, 6)
      .Header(0, true, 1).Bits(1, 1).Bits(7, 3)
      .Header(0, true, 1).Bits(0, 1).Bits(1, 3)
      .Header(3, false, 0).Bits(4091, 12).Bits(20, 12)
      .Header(0, false, 1).Bits(0, 1)
      .Header(0, false, 2).Bits(1, 8)
      .Header(0, false, 2).Bits(0, 8)
      .Header(0, false, 3).Bits(0x41, 8)
      .Header(0, false, 4).Bits(0x41, 8)
      .Header(0, false, 5).Bits(0, 1).Bits(0xE9, 8)
      .Header(0, false, 5).Bits(1, 1).Bits(0x1241, 16)
      .Header(1, false, 7).Header(0, false, 8).Header(0, false, 10)
      .Header(2, false, 11).Bits(1, 1).U32(4).U32(4).U32(7)
      .Header(0, false, 11).Bits(0, 1)
      .Header(0, false, 12).Bits(1, 1)
      .Header(0, false, 17).U32(9).Bits(1, 8).U16(4).Bytes("body")
      .Header(0, false, 18).U32(3).Bytes("abc")
      .Header(0, false, 21).Bits(0xFE, 8)
      .Header(15, false, 31).Header(15, false, 31)
      .Header(4, false, 6);
  for (std::uint32_t version : {1u, 2u}) {
    wexo_test::DemoFileLayout layout;
    layout.version = version;
    layout.totalUpdates = 60;
    layout.stream = stream.Take();
    if (version == 2) {
      layout.markers = {{"start", 0}, {"end", 50}};
      // The count is set apart from the list, so it must be changed together with the markers.
      layout.markerCount = 2;
    }
    sink.Add("every_kind_v" + std::to_string(version), wexo_test::BuildDemoFileBytes(layout));
  }
  auto files = wexo_test::InvalidDemoFiles("");
  for (auto& file : wexo_test::CutDemoFiles("")) files.push_back(std::move(file));
  for (const auto& [name, bytes] : files) {
    std::string file = "hostile_";
    // Turns a case name into a plain file name: "cut (3)" would become "hostile_cut__3_". Names
    // that differ just in blanks and parentheses would end up the same.
    for (char c : name) file += (c == ' ' || c == '(' || c == ')') ? '_' : c;
    sink.Add(file, bytes);
  }
}
