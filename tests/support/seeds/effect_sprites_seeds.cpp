// Seeds of effect_sprites_fuzz: the property lists the effect sprites' tests use, one per kind
// and case. Each seed is the subtype's byte (subtype - 2) and then key and value texts, each
// ended by a zero byte.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/seeds/Seeds.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Subtype 5 with the single pair _keyImg and b gives 3, the seven characters of _keyImg, 0, b, 0:
// eleven bytes in all. No pair count is stored, so the list simply runs to the end of the input. A
// text must not hold a zero byte itself, or the texts after it would shift between key and value.
// Subtypes start at 2; a 1 would wrap to 255.
std::vector<std::uint8_t> Encode(int subtype, const Pairs& pairs) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(subtype - 2)};
  for (const auto& [key, value] : pairs) {
    // The pointers let one loop handle the key and then the value without copying either.
    for (const std::string* text : {&key, &value}) {
      bytes.insert(bytes.end(), text->begin(), text->end());
      bytes.push_back(0);
    }
  }
  return bytes;
}

}  // namespace

WEXO_SEEDS(effect_sprites) {
  const Pairs rect = {{"_keyImg", "b"}, {"_intX", "10"}, {"_intY", "20"}, {"_intWidth", "100"}, {"_intHeight", "50"}};
  // Puts the extra pairs behind the common rectangle and does not replace keys that are already
  // there. The wave seed thus carries _intWidth twice, 100 first and 500 later.
  auto with = [&](Pairs extra) {
    Pairs all = rect;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  struct Seed {
    // Names the seed in the corpus, so two rows must not share one.
    const char* name;
    int subtype;
    Pairs pairs;
  };
  // The rows cover each subtype from 2 to 15, which gives first bytes 0 to 13; their order does
  // not matter, since the byte comes from the subtype field. host_negative and arrow_mirrored do
  // without the common rectangle, so the arrow's negative width and height are the only sizes in
  // its list. Values are text, so "nan" and "-1000" also exercise the conversion to numbers.
  const Seed seeds[] = {
      {"emitter", 5, with({{"_strOwnerName", "host"}, {"_floatRate", "100"}, {"_intMinTime", "500"}, {"_intPosType", "2"}})},
      {"emitter_ring", 5, with({{"_strOwnerName", "host"}, {"_intPosType", "5"}, {"_floatPosRadius2", "10"},
                                {"_floatVelRadius1", "2"}, {"_floatVelRadius2", "5"}, {"_floatStartRotate", "90"},
                                {"_colorItemSpr", "255"}, {"_intAdd", "1"}, {"_floatFloorY", "40"},
                                {"_intSinPeriod", "100"}, {"_floatCenterX", "2"}, {"_floatCenterParam", "0"}})},
      {"host_negative", 6, {{"_intMaxParticles", "-5"}, {"_intMaxEmitters", "99999"}}},
      {"cloud", 3, with({{"_floatVelocity", "-1"}})},
      {"leaf", 2, with({{"_intPeriod", "1000"}, {"_intCenterX", "4"}, {"_floatAngleBase", "10"}})},
      {"leaf_still", 2, with({{"_intPeriod", "5"}})},
      {"eyes", 11, with({{"_intShowBaseDelay", "100"}, {"_intShowNoiseDelay", "0"}, {"_intHideBaseDelay", "30"}})},
      {"arrow_mirrored", 13, {{"_keyImg", "c"}, {"_intWidth", "-64"}, {"_intHeight", "-10"}}},
      {"glow", 14, with({{"_intOpacityPeriod", "1000"}, {"_intOpacityMin", "55"}, {"_floatScaleMin", "1"},
                         {"_floatScaleMax", "1.2"}, {"_intScalePeriod", "700"}, {"_intRotatePeriod", "-1000"}})},
      {"animation", 15, with({{"_intPeriod", "1000"}})},
      {"horde", 7, with({{"_intNumSquad", "2"}, {"_intNumFish0", "3"}, {"_intNumFish1", "9"}, {"_keyImgGlossItem", "a"}})},
      {"fish_area", 12, with({{"_intNumFish", "3"}, {"_keyImgShadow", "a"}})},
      {"caustic", 8, with({{"_intAlphaSpr", "128"}})},
      {"wave", 9, with({{"_intWidth", "500"}, {"_intHeight", "40"}})},
      {"water", 4, with({{"_keyImgMask", "b"}, {"_keyImgTexture", "c"}, {"_floatTexScaleX", "1"},
                         {"_floatTexScaleY", "1"}, {"_intVelocity", "100"}, {"_colorItemWater", "255"},
                         {"_intAlphaColor", "128"}})},
      {"water_still", 4, with({{"_keyImgTexture", "d"}, {"_intVelocity", "0"}, {"_floatAngle", "nan"}})},
      {"skew", 10, with({{"_intSide", "2"}, {"_floatNoiseX", "10"}, {"_intNoisePeriodX", "2000"}, {"_intNoisePeriodY", "1000"}})},
      {"skew_other", 10, with({{"_intSide", "5"}})},
  };
  for (const Seed& seed : seeds) sink.Add(seed.name, Encode(seed.subtype, seed.pairs));
}
