// Seeds of properties_fuzz: blocks written through the primitives as the tests write them, with
// the target's tag map (tag modulo 16: 0 to 8 the primitives in table order, 9 to 12 skipped by
// code); cut blocks, unknown codes, long and open strings, and text runs.

#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace {

using Wexo::PropertyWriter;

PropertyWriter& AllPrimitives(PropertyWriter& writer) {
  return writer.U8(0, 200)
      .FlagBit(0x31, 0x8, 0x8)
      .S16(2, -12345)
      .U16(3, 54321)
      .S32(4, -123456789)
      .U32(5, 4000000000u)
      .Float(6, -1.25f)
      .Coord(7, 2.5f)
      .String(8, "objects/coin.tga");
}

}  // namespace

WEXO_SEEDS(properties) {
  using namespace std::string_literals;
  PropertyWriter binary;
  const std::vector<std::uint8_t> all = AllPrimitives(binary).Raw(9, 9, std::string("skip", 5)).Bytes();
  sink.Add("all_primitives", all);
  sink.Add("cut_in_string", std::vector<std::uint8_t>(all.begin(), all.end() - 8));
  sink.Add("cut_in_header", std::vector<std::uint8_t>(all.begin(), all.begin() + 4));
  sink.Add("skips_by_code", PropertyWriter()
                                .Raw(9, 1, "abcd").Raw(10, 2, "ab").Raw(11, 3, "a").Raw(12, 5, "ab")
                                .Raw(9, 6, "a").Raw(10, 7, "abcd").Raw(11, 8, "abcd").Raw(12, 9, std::string("x", 2))
                                .Bytes());
  sink.Add("unknown_codes", PropertyWriter().Raw(9, 0, "").Raw(10, 10, "").Raw(13, 255, "zz").U8(0, 1).Bytes());
  sink.Add("long_string", PropertyWriter().String(8, std::string(127, 'n')).Raw(8, 9, std::string(300, 'm')).Bytes());
  sink.Add("open_string", PropertyWriter().Raw(8, 9, "no end").Bytes());
  // Text runs: a selector byte (tag in the low half, code in the high half), then the text.
  sink.Add("text_numbers", "\x00 0x1FF\x01 0\x02-5\x03 65537\x04 -0x10\x05 010\x06 2.5e1\x07 -12\x08name"s);
  sink.Add("text_at_end", "\x04 2147483648"s);
}
