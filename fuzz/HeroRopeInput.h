#pragma once
// The input of hero_rope_fuzz and its seeds: a chain, a turning pad, a cannon, the hero's start
// and the level's water flags in a fixed binary head, then a key timeline as text. Missing head
// bytes read as 0, so every input decodes.
//
//   count (chain points = 2 + count % 15), rope flags (low 2 bits: the chain's kind, taut 0,
//   rigid 1, swinging 2, both 3), order (bit 0: reversed), level flags (low 2 bits), the held
//   points as a little-endian uint16 (bit k: the k-th point as placed), then little-endian
//   int16 pairs: each point, the pad (then its turn rate as uint16 and its angle as int16
//   degrees), the cannon, the hero's feet.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzMapFile.h"
#include "graphics/Point.h"
#include "tests/support/game/HoldFakes.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_fuzz {

struct HeroRopeInput {
  std::vector<Wexo::FPoint> points;
  std::uint16_t ropeFlags = 0;
  bool reversed = false;
  std::uint8_t levelFlags = 0;
  // Points that the hero holds on every tick, where he stands.
  std::uint16_t heldPoints = 0;
  Wexo::FPoint pad;
  std::uint16_t turnRate = 0;
  std::int16_t padAngle = 0;
  Wexo::FPoint cannon;
  Wexo::FPoint hero;
  std::string timeline;
};

class HeadReader {
 public:
  HeadReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  std::uint8_t U8() { return mAt < mSize ? mData[mAt++] : (mAt++, 0); }
  std::uint16_t U16() {
    const std::uint16_t low = U8();
    return static_cast<std::uint16_t>(low | U8() << 8);
  }
  float S16() { return static_cast<float>(static_cast<std::int16_t>(U16())); }
  Wexo::FPoint Point() {
    const float x = S16();
    return {x, S16()};
  }
  std::string Rest() const {
    return mAt < mSize ? std::string(reinterpret_cast<const char*>(mData + mAt), mSize - mAt) : std::string();
  }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mAt = 0;
};

inline HeroRopeInput DecodeHeroRopeInput(const std::uint8_t* data, std::size_t size) {
  HeadReader in(data, size);
  HeroRopeInput input;
  const int count = 2 + in.U8() % 15;
  input.ropeFlags = static_cast<std::uint16_t>(in.U8() & 3);
  input.reversed = (in.U8() & 1) != 0;
  input.levelFlags = static_cast<std::uint8_t>(in.U8() & 3);
  input.heldPoints = in.U16();
  for (int k = 0; k < count; ++k) input.points.push_back(in.Point());
  input.pad = in.Point();
  input.turnRate = in.U16();
  input.padAngle = static_cast<std::int16_t>(in.U16());
  input.cannon = in.Point();
  input.hero = in.Point();
  input.timeline = in.Rest();
  return input;
}

inline std::vector<std::uint8_t> EncodeHeroRopeInput(const HeroRopeInput& input) {
  std::vector<std::uint8_t> bytes;
  auto u16 = [&](int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  auto point = [&](Wexo::FPoint p) {
    u16(static_cast<int>(p.mX));
    u16(static_cast<int>(p.mY));
  };
  bytes.push_back(static_cast<std::uint8_t>(input.points.size() - 2));
  bytes.push_back(static_cast<std::uint8_t>(input.ropeFlags));
  bytes.push_back(input.reversed ? 1 : 0);
  bytes.push_back(input.levelFlags);
  u16(input.heldPoints);
  for (const Wexo::FPoint& p : input.points) point(p);
  point(input.pad);
  u16(input.turnRate);
  u16(input.padAngle);
  point(input.cannon);
  point(input.hero);
  bytes.insert(bytes.end(), input.timeline.begin(), input.timeline.end());
  return bytes;
}

// The level of the input with a floor along y 100; false when the writer refuses it.
inline bool WriteHeroRopeMap(const HeroRopeInput& input, const std::string& path) {
  using namespace Wexo;
  MapBuilder map;
  MapSettings settings;
  settings.flags = input.levelFlags;
  map.Settings(settings);
  map.Size(4000, 4000);
  MapLayerBuilder& layer = map.Layer("player");
  map.Object(map.Proto(kTypeHero)).Position(input.hero.mX, input.hero.mY).Box(-10, -40, 20, 40).Layer(layer);
  std::vector<FPoint> points = input.points;
  if (input.reversed) points.assign(input.points.rbegin(), input.points.rend());
  testing::WriteChain(map, layer, points, input.ropeFlags);
  testing::WriteTurningPad(map, layer, input.pad, input.turnRate, input.padAngle);
  testing::WriteCannon(map, layer, input.cannon);
  map.Wall(-3000, 100, 3000, 100, 1);
  return WriteMap(map, path);
}

}  // namespace wexo_fuzz
